#pragma once
// What the shop's boosts do in play: when a level starts, each bought item's value goes to the
// player's character (run speed, how many bricks it carries, bricks on its back at the start).
// The boosts last until the level is won, when the items' progress is reset.

#include <vector>

#include "economy/upgrades/UpgradeItemData.h"

class PlayerMovement;

namespace characters::UpgradeBoosts {

using QX::GameMechanics::IncrementalIdle::UpgradeItemData;
// Applies every item's boost to the player's character (nothing for items without one).
void Apply(const std::vector<engine::Ref<UpgradeItemData>>& items, PlayerMovement& player);
// The shop's items (the loaded upgrade panel's), applied at the level start.
void ApplyShop(PlayerMovement& player);

}  // namespace characters::UpgradeBoosts
