#pragma once
// Headless play for any game on the framework: levels run on a fixed frame time as fast as the
// machine allows, with the game's scripted player in the seat and scripted pointer input for the
// first touch that starts a level and the result panels' buttons. Prints one line per level (the
// game adds its own figures to it) and a summary; optionally writes every raised event.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "framework/events/EventArgs.h"
#include "framework/events/EventTypes.h"

namespace engine {
class World;
}

namespace Tandrix::Runner {

// The game's player in the seat: it steers through the same controls a person has.
class ScriptedPlayer {
public:
    virtual ~ScriptedPlayer() = default;
    // A new level has loaded: forget the last one.
    virtual void LevelLoaded() {}
    // Once a frame, before the world's step.
    virtual void Update() = 0;
    // Let go of every control (the seat is switched off mid-move).
    virtual void Release() {}
};

struct LevelResult {
    int level = 0;        // the stored "Level" when it started (0-based)
    std::string outcome;  // "win", "loss" or "timeout"
    double gameSeconds = 0;
    std::string detail;   // the game's figures, as printed
};

// What a game adds to each level's line: its own figures, gathered from the bus.
class LevelReport {
public:
    virtual ~LevelReport() = default;
    virtual void LevelLoaded() {}
    // Every raised event, before its handlers run.
    virtual void OnEvent(Managers::Events::EventTypes, const Managers::Events::EventArgs*) {}
    // Appended to "level N: win after S s" as it is (", towers fallen 2"); `level` holds the
    // framework's part of the result of the level that just ended.
    virtual std::string Detail(const LevelResult& level) = 0;
};

struct HeadlessOptions {
    int levels = 3;
    int64_t frames = -1;  // -1: until the levels are played (with a budget per level)
    std::string trace;    // event trace file, "" for none
    bool debugOverlay = false;
    // Developer option: each frame lasts between these (seconds), drawn from a generator of the
    // runner's own so the game's random numbers are not touched. Both at kFrame (the default):
    // the usual fixed frame. Slow and uneven frames are how the browser build plays.
    float frameMin = 1.0f / 60.0f;
    float frameMax = 1.0f / 60.0f;
    uint64_t frameSeed = 1;
};

enum class HeadlessEnd {
    Played,      // the levels asked for were played (or the frame limit was reached)
    LoadFailed,  // a scene could not be loaded; nothing more can come
    Incomplete,  // the frame budget ran out before the levels were played
};

class HeadlessRunner {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    // A level that has not ended after this much game time is given up and restarted.
    static constexpr double kLevelTimeout = 600.0;
    // The first touch comes a moment after the level has loaded, as a person's would.
    static constexpr double kFirstTouchDelay = 0.5;

    // player and report may be null (nobody in the seat, nothing added to the lines); both must
    // outlive the runner.
    HeadlessRunner(engine::World& world, HeadlessOptions options, ScriptedPlayer* player, LevelReport* report);
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    // Plays until the levels asked for ended (or the frame budget ran out, or a level could not
    // be loaded); prints the summary.
    HeadlessEnd Run();
    // One frame: the scripted input, then the world's frame.
    void Step();
    // The length of the frame Step ran last (kFrame unless frameMin/frameMax say otherwise).
    float lastFrame() const { return lastFrame_; }
    // The scripted part of a frame, for loops that step the world themselves (window).
    void BeforeFrame();
    // Asked once per BeforeFrame: true while the player must be left alone (a game's staged
    // moment); the player lets go when it starts and is not updated while it lasts.
    std::function<bool()> holdPlayer;
    // Hooks of Step, in order: before the scripted input, between it and the world's step, and
    // after the step (recording a run).
    std::function<void()> stepStart;
    std::function<void()> beforeWorldStep;
    std::function<void()> afterWorldStep;

    // With the player off nobody steers (the game's computer players play alone).
    void SetPlayerEnabled(bool on);
    bool playerEnabled() const { return playerOn_; }
    void UpdatePlayer() {
        if (playerOn_ && player_) player_->Update();
    }

    const std::vector<LevelResult>& results() const { return results_; }
    int framesRun() const { return frames_; }
    // The text of the last load error when Run ended with LoadFailed, else "".
    const std::string& loadError() const { return loadError_; }
    // How many levels were asked for.
    int levelsAsked() const { return options_.levels; }

private:
    void OnEvent(Managers::Events::EventTypes kind, const Managers::Events::EventArgs* args);
    void DriveInput();
    void FinishLevel(const char* outcome);
    void PrintLine(const LevelResult& r) const;

    engine::World& world_;
    HeadlessOptions options_;
    ScriptedPlayer* player_;
    LevelReport* report_;
    std::FILE* trace_ = nullptr;
    bool playerOn_ = true;
    bool held_ = false;
    std::vector<LevelResult> results_;
    std::string loadError_;
    int frames_ = 0;
    float lastFrame_ = kFrame;
    uint64_t frameState_ = 0;
    bool inLevel_ = false;
    bool started_ = false;
    bool awaitingButton_ = false;
    bool lastWasWin_ = false;
    double levelStartTime_ = 0;
    double loadedAt_ = -1;
    int startLevel_ = 0;
};

// One raised event as a trace line's "args" value: {"value":3}, {"x":..}, null, {}.
void WriteTraceArgs(std::FILE* f, const Managers::Events::EventArgs* args);

}  // namespace Tandrix::Runner
