#pragma once
// The panel shown after a lost level; its button restarts the same level.

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/PanelManager.h"

class FailPanel : public PanelManager {
public:
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Button> restartButton;  // calls HandleRestartButton
    engine::Ref<engine::Transform> title;  // optional: pops in as the panel appears

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;

    // Shows "Level " and the 1-based number of the level that was lost.
    void Appear(EventArgs* eventArgs) override;
    void HandleRestartButton();
};
