#pragma once
// The visible block of a brick: fades its colour between white, the team colour and the colour
// of a fallen brick.

#include "arena/ArenaEnums.h"
#include "engine/core/Behaviour.h"
#include "engine/render/MeshRenderer.h"

class ColorChanger : public engine::Behaviour {
public:
    engine::Color mainColor = engine::Color::white();
    engine::Color fallColor = engine::Color::white();
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    UnitType Type = UnitType::Player;

    void Reflect(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Start() override;

    void Unlock();
    void Crash();
    void ResetColor();

private:
    void Fade(engine::Color a, engine::Color b, float duration);
};
