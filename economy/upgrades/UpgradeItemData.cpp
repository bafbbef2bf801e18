#include "economy/upgrades/UpgradeItemData.h"

#include <cmath>
#include <limits>
#include <string>

#include "economy/CurrencyManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "framework/events/EventRunner.h"

namespace QX::GameMechanics::IncrementalIdle {

using Tandrix::Managers::Events::EventRunner;

void UpgradeItemData::Reflect(engine::FieldVisitor& v) {
    v.Field("name", name);
    v.Field("value", value);
    v.Field("valueCurve", valueCurve);
    v.Field("minValue", minValue);
    v.Field("maxValue", maxValue);
    v.Field("currentLevel", currentLevel);
    v.Field("maxLevel", maxLevel);
    v.Field("startPrice", startPrice);
    v.Field("costPerUpdate", costPerUpdate);
    v.Field("coefficient", coefficient);
    v.Field("fixedNumber", fixedNumber);
    v.Field("OnLevelUp", OnLevelUp);
    v.Field("title", title);
    v.Field("effect", effect);
    v.Field("boost", boost);
}

std::string UpgradeItemData::EffectText() const {
    std::string out = effect;
    const size_t at = out.find("{value}");
    if (at == std::string::npos) return out;
    // Whole numbers read best on a card; the values are authored to land on them.
    const long shown = std::lround(value);
    return out.replace(at, 7, std::to_string(shown));
}

float UpgradeItemData::Progression() const {
    if (maxLevel <= 0) return 0.0f;
    return engine::Mathf::Clamp01(static_cast<float>(currentLevel) / static_cast<float>(maxLevel));
}

int32_t UpgradeItemData::CurrentPrice() const {
    if (!(currentPrice < 2147483648.0f)) return std::isnan(currentPrice) ? 0 : std::numeric_limits<int32_t>::max();
    if (currentPrice <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(currentPrice);
}

void UpgradeItemData::UpdateValue() {
    // The blend uses the same guarded progress, so maxLevel 0 reads as the curve's start.
    float blend = engine::Mathf::Clamp01(valueCurve.Evaluate(Progression()));
    value = minValue + (maxValue - minValue) * blend;
}

void UpgradeItemData::Initialize() {
    currentLevel = engine::Prefs::GetIntInRange(LevelKey(), 0, 0, INT32_MAX);
    currentPrice = engine::Prefs::GetFloat(PriceKey(), startPrice);
    UpdateValue();
    if (fixedNumber == 0.0f) engine::Log(ToString() + ": fixedNumber is 0, so its price never grows");
}

int32_t UpgradeItemData::PriceIncrement(int32_t level) const {
    // In single precision and in this order, as the price tables were tuned.
    float increment = costPerUpdate * coefficient * static_cast<float>(level) / fixedNumber;
    float rounded = std::nearbyint(increment);  // halves to the even neighbour
    if (!std::isfinite(rounded) || rounded < -2147483648.0f || rounded >= 2147483648.0f) {
        engine::Log(ToString() + ": price increment for level " + std::to_string(level) +
                    " is not a 32-bit whole number (" + std::to_string(increment) + "), the price stays");
        return 0;
    }
    return static_cast<int32_t>(rounded);
}

bool UpgradeItemData::Upgrade() {
    if (currentLevel >= maxLevel) return false;
    CurrencyManager* currencies = CurrencyManager::Current();
    // Compared as floats: a price of 10.5 is refused with 10 in hand, although the button,
    // which compares the truncated price, shows it as usable.
    if (!currencies || currentPrice > static_cast<float>(currencies->CurrencyAmount(0))) return false;
    if (!EventRunner::SpendCurrency(0, CurrentPrice(), false)) return false;

    ++currentLevel;
    SetLevel();
    UpdateValue();
    currentPrice += static_cast<float>(PriceIncrement(currentLevel));
    engine::Prefs::SetFloat(PriceKey(), currentPrice);
    OnLevelUp.Invoke();
    return true;
}

void UpgradeItemData::ResetData() {
    engine::Prefs::SetInt(LevelKey(), 0);
    engine::Prefs::SetFloat(PriceKey(), startPrice);
}

void UpgradeItemData::SetLevel() {
    engine::Prefs::SetInt(LevelKey(), currentLevel);
}

}  // namespace QX::GameMechanics::IncrementalIdle
