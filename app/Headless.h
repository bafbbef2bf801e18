#pragma once
// Headless play: levels run on a fixed frame time as fast as the machine allows, with the
// autopilot in the player's seat (it steers through the on-screen joystick) and scripted pointer
// input for the first touch that starts a level and the result panels' buttons. Prints one line
// per level and a summary; optionally writes every raised event.

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "app/StagedKnockdown.h"

namespace engine {
class World;
}

namespace app {

struct LevelResult {
    int level = 0;          // the stored "Level" when it started (0-based)
    std::string outcome;    // "win", "loss" or "timeout"
    double gameSeconds = 0;
    int towersFallen = 0;
    std::array<int, 4> bricksLaid{};  // player, Enemy1, Enemy2, Enemy3
};

class HeadlessSession {
public:
    HeadlessSession(engine::World& world, const Options& options);
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    // Plays until the requested number of levels ended (or the frame budget ran out, or a level
    // could not be loaded); returns the exit code (app::ExitCode).
    int Run();
    // One frame: the player's scripted input, then the world's frame.
    void Step();
    // The scripted player's part of a frame, for loops that step the world themselves (window).
    void BeforeFrame();
    // The autopilot alone (a replay brings the rest of the input).
    void UpdateAutopilot() {
        if (autopilotOn_) autopilot_.Update();
    }
    const std::vector<LevelResult>& results() const { return results_; }
    // With the autopilot off the player's character stands still (the computer teams play alone).
    void SetAutopilotEnabled(bool on);
    const Autopilot& autopilot() const { return autopilot_; }
    // Notes every frame's input in a replay recording (nullptr: none).
    void SetRecorder(ReplayRecorder* recorder) { recorder_ = recorder; }
    int framesRun() const { return frames_; }
    // The arranged knock-down of --stage-knockdown (nullptr without it).
    const StagedKnockdown* stagedKnockdown() const { return staged_.get(); }

private:
    void OnEvent(int kind, const void* args);
    void DriveInput();
    void FinishLevel(const char* outcome);
    void PrintLine(const LevelResult& r) const;

    engine::World& world_;
    Options options_;
    std::FILE* trace_ = nullptr;
    ReplayRecorder* recorder_ = nullptr;
    Autopilot autopilot_;
    bool autopilotOn_ = true;
    std::unique_ptr<StagedKnockdown> staged_;
    bool seatHeld_ = false;  // the stick let go while a rival is sent in
    std::vector<LevelResult> results_;
    int frames_ = 0;
    bool inLevel_ = false;
    bool started_ = false;
    bool awaitingButton_ = false;
    bool lastWasWin_ = false;
    double levelStartTime_ = 0;
    double loadedAt_ = -1;
    int towersFallen_ = 0;
    int startLevel_ = 0;
};

}  // namespace app
