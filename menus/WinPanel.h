#pragma once
// The panel shown after a won level; its button goes on to the next level.

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/PanelManager.h"

class WinPanel : public PanelManager {
public:
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Button> nextLevelButton;  // calls HandleNextLevel
    engine::Ref<engine::Transform> title;  // optional: pops in as the panel appears
    // Optional: the coins the win brought ("+50"), shown while they fly to the counter.
    engine::Ref<engine::Text> rewardText;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;

    // Shows "Level " and the stored level, which the progression has already advanced past the
    // level just won when the panel comes after a delay.
    void Appear(EventArgs* eventArgs) override;
    void HandleNextLevel();
};
