#pragma once
// One upgradeable item: a level from 0 to maxLevel bought with currency 0, a price that grows
// with every purchase, and a value that moves from minValue to maxValue along valueCurve.
// Level and price live in stored settings under name + "lvl" and name + "Price"; the item's
// name is the asset's own name.

#include <cstdint>

#include "engine/core/Curve.h"
#include "engine/core/Event.h"
#include "engine/core/SceneObject.h"

namespace QX::GameMechanics::IncrementalIdle {

class UpgradeItemData : public engine::Asset {
public:
    float value = 0;
    engine::AnimationCurve valueCurve;
    float minValue = 0, maxValue = 0;
    int32_t currentLevel = 0;
    int32_t maxLevel = 1;
    float startPrice = 0;
    float costPerUpdate = 0, coefficient = 0, fixedNumber = 1;
    // Invoked after each purchase.
    engine::Event OnLevelUp;
    // What the shop's card says (authored): the item's title, and its effect with "{value}"
    // standing for the effect at the current level, e.g. "+{value} % speed".
    std::string title;
    std::string effect;
    // The game's name for what the item does in play (the game applies it and says what the value
    // means), or "" for an item that code reads itself.
    std::string boost;

    // The effect text for the current value ("" when none is authored).
    std::string EffectText() const;

    // currentLevel / maxLevel clamped to [0, 1]; 0 when maxLevel is 0 or less.
    float Progression() const;
    // The price of the next level truncated toward zero (saturating at the 32-bit limits).
    int32_t CurrentPrice() const;
    float currentPriceValue() const { return currentPrice; }

    // Reads level and price from stored settings and recomputes value.
    void Initialize();
    // Buys one level with currency 0; false (and nothing changed) when it is at its top level
    // or the currency cannot pay.
    bool Upgrade();
    // Stores level 0 and startPrice; the fields in memory keep their values until Initialize.
    void ResetData();

    // round(costPerUpdate * coefficient * level / fixedNumber), halves to even; 0, with one log
    // line, when that is not a finite number inside the 32-bit range.
    int32_t PriceIncrement(int32_t level) const;

    std::string LevelKey() const { return name + "lvl"; }
    std::string PriceKey() const { return name + "Price"; }

    void Reflect(engine::FieldVisitor& v) override;

private:
    void SetLevel();
    void UpdateValue();

    float currentPrice = 0;
};

}  // namespace QX::GameMechanics::IncrementalIdle
