/*
 * Turns each item's boost name and value into a change on the player: a speed factor, a stack
 * limit or bricks on its back. Items apply in list order, so StartBricks is bounded by the stack
 * limit as it stands at that moment.
 */
#include "characters/UpgradeBoosts.h"

#include <algorithm>
#include <cmath>

#include "arena/BackpackController.h"
#include "characters/PlayerMovement.h"
#include "economy/upgrades/UpgradePanel.h"
#include "engine/core/Find.h"

namespace characters {

void UpgradeBoosts::Apply(const std::vector<engine::Ref<UpgradeItemData>>& items, PlayerMovement& player) {
    BackpackController* backpack = player.backPack.get();
    for (const auto& ref : items) {
        const UpgradeItemData* item = ref.get();
        if (!item) continue;
        if (item->boost == "RunSpeed") {
            // A value of 20 gives 1.2; a negative one counts as 0 and leaves the factor at 1.
            player.speedFactor = 1.0f + std::max(item->value, 0.0f) / 100.0f;
        } else if (item->boost == "StackSize") {
            if (backpack)
                backpack->stackLimit =
                    std::clamp(static_cast<int>(std::lround(item->value)), 1, BackpackController::kPlayerStackLimit);
        } else if (item->boost == "StartBricks") {
            const int n = std::clamp(static_cast<int>(std::lround(item->value)), 0, 100);
            // The brick count is read again before each addition, so bricks already carried count
            // towards the limit.
            if (backpack)
                for (int i = 0; i < n && backpack->NumberOfBrick() < backpack->stackLimit; ++i) backpack->AddBricks();
        }
    }
}

void UpgradeBoosts::ApplyShop(PlayerMovement& player) {
    using QX::GameMechanics::IncrementalIdle::UpgradePanel;
    if (auto* panel = engine::FindObjectOfType<UpgradePanel>(true)) Apply(panel->ItemDatas(), player);
}

}  // namespace characters
