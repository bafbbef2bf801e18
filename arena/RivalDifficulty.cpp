/*
 * Holds a level's tuning for the computer teams, rejects values out of range, and gives readers
 * either the level's own table or one shared set of defaults. The current table is looked up
 * through IngameManager on each call, so the answer follows the level that is loaded.
 */
#include "arena/RivalDifficulty.h"

#include <cmath>

#include "arena/IngameManager.h"
#include "engine/content/ContentError.h"

void RivalDifficulty::Reflect(engine::FieldVisitor& v) {
    v.Field("speedFactor", speedFactor);
    v.Field("decisionDelay", decisionDelay);
    v.Field("pickupDelay", pickupDelay);
    v.Field("firstAttackDelay", firstAttackDelay);
    v.Field("bricksForBridge", bricksForBridge);
}

void RivalDifficulty::CheckLoaded() const {
    auto bad = [](const char* field, const std::string& problem) {
        throw engine::ContentError("", "", field, problem);
    };
    // NaN fails every comparison, so without the isfinite test it would slip through both bounds.
    if (!std::isfinite(speedFactor) || speedFactor <= 0.0f || speedFactor > 4.0f)
        bad("speedFactor", "must be above 0 and at most 4, not " + std::to_string(speedFactor));
    const std::pair<const char*, float> delays[] = {
        {"decisionDelay", decisionDelay}, {"pickupDelay", pickupDelay}, {"firstAttackDelay", firstAttackDelay}};
    // Checked in array order, so with two bad delays only the earlier one is reported.
    for (const auto& [field, value] : delays)
        if (!std::isfinite(value) || value < 0.0f || value > 600.0f)
            bad(field, std::string("must be seconds from 0 to 600, not ") + std::to_string(value));
    if (bricksForBridge < 1 || bricksForBridge > 130)
        bad("bricksForBridge", "must be from 1 to 130 bricks, not " + std::to_string(bricksForBridge));
}

const RivalDifficulty* RivalDifficulty::Current() {
    IngameManager* m = IngameManager::Instance();
    // Null both without a manager and without a table; CurrentOrDefault treats the two alike.
    return m ? m->rivalDifficulty.get() : nullptr;
}

const RivalDifficulty& RivalDifficulty::CurrentOrDefault() {
    static const RivalDifficulty defaults;
    const RivalDifficulty* d = Current();
    return d ? *d : defaults;
}
