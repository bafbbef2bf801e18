#pragma once
// Starts the upgrade items and their buttons at every level load, and resets the items' stored
// progress whenever a level is won.

#include <vector>

#include "economy/upgrades/UpgradeButton.h"
#include "economy/upgrades/UpgradeItemData.h"
#include "framework/events/EventArgs.h"
#include "framework/utility/QXMonoBehaviour.h"

namespace QX::GameMechanics::IncrementalIdle {

class UpgradePanel : public Tandrix::Utility::QXMonoBehaviour {
public:
    std::vector<engine::Ref<UpgradeItemData>> itemDatas;
    std::vector<engine::Ref<UpgradeButton>> upgradeButtons;

    const std::vector<engine::Ref<UpgradeItemData>>& ItemDatas() const { return itemDatas; }
    void SetItemDatas(std::vector<engine::Ref<UpgradeItemData>> items) { itemDatas = std::move(items); }

    void OnSceneLoadComplete() override { InitializeUpgrade(); }
    // Items, then buttons, then the level-scoped reset on LevelSuccess.
    void InitializeUpgrade();
    void OnLevelSuccess(Tandrix::Managers::Events::EventArgs* args);

    void Reflect(engine::FieldVisitor& v) override;
};

}  // namespace QX::GameMechanics::IncrementalIdle
