#pragma once
// One entry of the currency table: its icon, sign and amount. Amounts live in stored settings
// under "Currency<id>", except for currencies that start from zero at every level.

#include <cstdint>
#include <string>

#include "engine/core/Reflect.h"
#include "engine/render/Texture.h"
#include "framework/events/EventArgs.h"

class Currency {
public:
    engine::Ref<engine::Sprite> currencyImage;
    std::string currencySign;
    int32_t currencyAmount = 0;
    bool resetOnLevelChange = false;

    int32_t CurrencyId() const { return currencyId; }

    // Registers the level reset (resettable currencies) or reads the stored amount (the others).
    // The record must stay where it is while the bus can call it: the table is not resized
    // after start-up.
    void Initialize(int32_t cId);
    void Earn(int32_t earningsAmount);
    void Spend(int32_t spentAmount);
    // LevelLoaded: back to 0, stored at once.
    void Reset(Tandrix::Managers::Events::EventArgs* args);
    void SetPlayerPref() const;

    // "Currency" followed by the id.
    std::string PrefKey() const;

    void Reflect(engine::FieldVisitor& v);

    // a + b within the 32-bit range: a balance pinned at a limit is a sounder failure than one
    // that wraps round to the other sign.
    static int32_t SaturatingAdd(int32_t a, int32_t b);
    static int32_t SaturatingSub(int32_t a, int32_t b);

private:
    int32_t currencyId = 0;
};
