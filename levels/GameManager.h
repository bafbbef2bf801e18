#pragma once
// Level progression: "Level" counts completed levels and picks the current entry of the level
// list; GameManager reloads through the loader scene on restart and next level, advances on
// success (rebuilding the looping list when it comes round), and starts a loaded level at once
// or on the player's first touch.

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "framework/events/EventArgs.h"
#include "framework/managers/ManagedService.h"
#include "levels/LevelList.h"

class GameManager : public engine::Behaviour, public Tandrix::Managers::ManagedService {
public:
    // Copied from the last LevelLoaded record.
    int32_t tutorialLevelCount = 0;  // the loop start index
    int32_t totalLevelCount = 0;
    bool shuffle = false;

    // Registers the reload, advance and level-loaded handlers on the root manager's bus.
    void Initialize() override;

    void LoadLevel(Tandrix::Managers::Events::EventArgs* args);
    void LevelLoaded(Tandrix::Managers::Events::EventArgs* args);
    void StartGame(Tandrix::Managers::Events::EventArgs* args);
    void LevelSuccess(Tandrix::Managers::Events::EventArgs* args);
    // 0 ... totalLevelCount - 1.
    LevelList CreateLevelList() const;

    void Reflect(engine::FieldVisitor& v) override;
};
