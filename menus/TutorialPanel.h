#pragma once
// The control hint: shown from the end of a level (and start-up) until the next LevelStart. The
// hint is chosen once, from the game settings' controller type.

#include <cstdint>
#include <vector>

#include "menus/PanelManager.h"

class TutorialPanel : public PanelManager {
public:
    std::vector<engine::Ref<engine::SceneObject>> tutorialPanels;  // index = controller type - 1
    int32_t tutorialId = -1;

    void Reflect(engine::FieldVisitor& v) override;
    void Initialize() override;

    void Hide(EventArgs* args);
    void Show(EventArgs* args);
};
