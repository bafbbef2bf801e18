#pragma once
// The floating "+amount" text of a currency reward (pooled).

#include "engine/core/Behaviour.h"
#include "engine/ui/Text.h"

class CurrencyDropText : public engine::Behaviour {
public:
    engine::Ref<engine::Text> TargetText;

    void Reflect(engine::FieldVisitor& v) override { v.Field("TargetText", TargetText); }
};
