/*
 * Runs the game without a person at the controls: the runner steps the world, asks the seat for
 * the player's input and the report for each level's figures. Three hooks tie a frame together:
 * stepStart notes the autopilot's write count, beforeWorldStep hands the frame time and any new
 * stick input to the recorder, and afterWorldStep closes the recorded frame. Seat, report and
 * hooks all refer back into the session, so it must stay at one address while the runner lives.
 */
#include "app/Headless.h"

#include <algorithm>
#include <cstdio>

#include "app/Game.h"
#include "arena/ArenaEvents.h"
#include "arena/ArenaStats.h"
#include "engine/core/World.h"

namespace app {
namespace {

Tandrix::Runner::HeadlessOptions RunnerOptions(const Options& o) {
    Tandrix::Runner::HeadlessOptions r;
    r.levels = o.levels;
    r.frames = o.frames;
    r.trace = o.trace;
    r.debugOverlay = o.debugOverlay;
    if (o.frameMsMin > 0) {
        r.frameMin = o.frameMsMin / 1000.0f;
        // A maximum below the minimum is raised to it: 20 and 10 give 0.02 s for both ends, while
        // 16 and 50 give 0.016 to 0.05 s.
        r.frameMax = std::max(o.frameMsMax, o.frameMsMin) / 1000.0f;
        r.frameSeed = o.seed;
    }
    return r;
}

}  // namespace

void ArenaLevelReport::LevelLoaded() {
    towersFallen_ = 0;
    ArenaStats::Get().Reset();
}

void ArenaLevelReport::OnEvent(Tandrix::Managers::Events::EventTypes kind, const Tandrix::Managers::Events::EventArgs*) {
    if (kind == ArenaEvents::TowerDestroyed) ++towersFallen_;
}

std::string ArenaLevelReport::Detail(const Tandrix::Runner::LevelResult&) {
    const auto& laid = ArenaStats::Get().bricksLaid;
    char buf[160];
    std::snprintf(buf, sizeof buf, ", bricks laid player %d enemy1 %d enemy2 %d enemy3 %d, towers fallen %d", laid[0],
                  laid[1], laid[2], laid[3], towersFallen_);
    return buf;
}

void HeadlessSession::Seat::LevelLoaded() {
    autopilot.Reset();
}

// Besides building the text this stores the result, so each call adds one entry to results_.
std::string HeadlessSession::Results::Detail(const Tandrix::Runner::LevelResult& level) {
    // The level's figures are read as it ends, with the line.
    LevelResult r;
    r.level = level.level;
    r.outcome = level.outcome;
    r.gameSeconds = level.gameSeconds;
    r.towersFallen = towersFallen();
    const auto& laid = ArenaStats::Get().bricksLaid;
    for (size_t i = 0; i < r.bricksLaid.size(); ++i) r.bricksLaid[i] = laid[i];
    session.results_.push_back(r);
    return ArenaLevelReport::Detail(level);
}

// autopilot_ is built before seat_, which keeps a reference to it. A skill name that ForSkill does
// not know plays as fair.
HeadlessSession::HeadlessSession(engine::World& world, const Options& options)
    : options_(options),
      autopilot_(world, Autopilot::Tuning::ForSkill(options.skill).value_or(Autopilot::Tuning::Fair())),
      seat_(autopilot_),
      report_(*this),
      runner_(world, RunnerOptions(options), &seat_, &report_) {
    if (options_.stageKnockdown >= 0) {
        staged_ = std::make_unique<StagedKnockdown>(world, options_.stageKnockdown);
        // The character stands still while the rival comes, as a player who took the finger off.
        runner_.holdPlayer = [this] { return staged_->BeforeFrame(); };
    }
    runner_.stepStart = [this] { writesBefore_ = autopilot_.writes(); };
    runner_.beforeWorldStep = [this] {
        // Tested in each frame, since SetRecorder can be called after these hooks are set.
        if (!recorder_) return;
        recorder_->NoteFrameTime(runner_.lastFrame());
        // A count that went from 41 to 42 since stepStart means the autopilot wrote input in this
        // frame; with an equal count no stick entry is made.
        if (autopilot_.writes() != writesBefore_) recorder_->NoteStick(autopilot_.lastInput());
    };
    runner_.afterWorldStep = [this] {
        if (recorder_) recorder_->EndFrame();
    };
}

HeadlessSession::~HeadlessSession() = default;

void HeadlessSession::Step() {
    runner_.Step();
}

int HeadlessSession::Run() {
    switch (runner_.Run()) {
        case Tandrix::Runner::HeadlessEnd::LoadFailed:
            std::fprintf(stderr, "brick-isles: a scene could not be loaded: %s\n", runner_.loadError().c_str());
            return kExitContentError;
        case Tandrix::Runner::HeadlessEnd::Incomplete:
            std::fprintf(stderr, "brick-isles: only %zu of %d levels were played\n", runner_.results().size(),
                         options_.levels);
            return kExitIncomplete;
        case Tandrix::Runner::HeadlessEnd::Played: break;
    }
    return kExitOk;
}

}  // namespace app
