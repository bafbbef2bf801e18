#include "economy/upgrades/UpgradePanel.h"

#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"

namespace QX::GameMechanics::IncrementalIdle {

using namespace Tandrix::Managers::Events;

void UpgradePanel::Reflect(engine::FieldVisitor& v) {
    QXMonoBehaviour::Reflect(v);
    v.Field("itemDatas", itemDatas);
    v.Field("upgradeButtons", upgradeButtons);
}

void UpgradePanel::InitializeUpgrade() {
    // Slots the game leaves empty are skipped (their cards hide themselves).
    for (auto& item : itemDatas)
        if (item) item->Initialize();
    for (auto& button : upgradeButtons)
        if (button) button->Initialize();
    if (EventManager* bus = EventRunner::Bus()) {
        EventHandler reset = EventHandler::Of(this, &UpgradePanel::OnLevelSuccess);
        // A second start before the level-end sweep must not reset twice per win.
        bus->Unregister(EventTypes::LevelSuccess, reset);
        bus->Register(EventTypes::LevelSuccess, reset, true);
    }
}

void UpgradePanel::OnLevelSuccess(EventArgs*) {
    for (auto& item : itemDatas)
        if (item) item->ResetData();
}

}  // namespace QX::GameMechanics::IncrementalIdle
