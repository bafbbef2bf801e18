#pragma once
// Brick Isles played headless on the framework's runner: the autopilot in the player's seat (it
// steers through the on-screen joystick), and each level's line with the bricks every team laid
// and the towers that fell.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "app/StagedKnockdown.h"
#include "runner/HeadlessRunner.h"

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

// The arena's figures for the level lines.
class ArenaLevelReport : public Tandrix::Runner::LevelReport {
public:
    void LevelLoaded() override;
    void OnEvent(Tandrix::Managers::Events::EventTypes kind, const Tandrix::Managers::Events::EventArgs*) override;
    std::string Detail(const Tandrix::Runner::LevelResult& level) override;
    int towersFallen() const { return towersFallen_; }

private:
    int towersFallen_ = 0;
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
    void BeforeFrame() { runner_.BeforeFrame(); }
    // The autopilot alone (a replay brings the rest of the input).
    void UpdateAutopilot() { runner_.UpdatePlayer(); }
    const std::vector<LevelResult>& results() const { return results_; }
    // With the autopilot off the player's character stands still (the computer teams play alone).
    void SetAutopilotEnabled(bool on) { runner_.SetPlayerEnabled(on); }
    const Autopilot& autopilot() const { return autopilot_; }
    // Notes every frame's input in a replay recording (nullptr: none).
    void SetRecorder(ReplayRecorder* recorder) { recorder_ = recorder; }
    int framesRun() const { return runner_.framesRun(); }
    // The arranged knock-down of --stage-knockdown (nullptr without it).
    const StagedKnockdown* stagedKnockdown() const { return staged_.get(); }

private:
    class Seat : public Tandrix::Runner::ScriptedPlayer {
    public:
        explicit Seat(Autopilot& a) : autopilot(a) {}
        void LevelLoaded() override;
        void Update() override { autopilot.Update(); }
        void Release() override { autopilot.Release(); }
        Autopilot& autopilot;
    };
    class Results : public ArenaLevelReport {
    public:
        explicit Results(HeadlessSession& s) : session(s) {}
        std::string Detail(const Tandrix::Runner::LevelResult& level) override;
        HeadlessSession& session;
    };

    Options options_;
    ReplayRecorder* recorder_ = nullptr;
    Autopilot autopilot_;
    Seat seat_;
    Results report_;
    std::vector<LevelResult> results_;
    std::unique_ptr<StagedKnockdown> staged_;
    int64_t writesBefore_ = 0;
    // Last: it registers the bus's trace hook and must go first.
    Tandrix::Runner::HeadlessRunner runner_;
};

}  // namespace app
