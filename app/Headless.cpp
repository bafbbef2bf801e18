#include "app/Headless.h"

#include <cinttypes>

#include "app/Game.h"
#include "arena/ArenaEvents.h"
#include "arena/ArenaStats.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScriptedPointer.h"
#include "engine/ui/Selectable.h"
#include "framework/events/EventArgs.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "menus/FailPanel.h"
#include "menus/WinPanel.h"
#include "framework/utility/DeveloperKeys.h"

namespace app {
namespace {

using Tandrix::Managers::MainManager;
using namespace Tandrix::Managers::Events;

constexpr float kFrame = 1.0f / 60.0f;
// A level that has not ended after this much game time is given up and restarted.
constexpr double kLevelTimeout = 600.0;
// The first touch comes a moment after the level has loaded, as a person's would.
constexpr double kFirstTouchDelay = 0.5;

// One JSON object per record kind; values printed with fixed precision so traces compare equal.
void WriteArgs(std::FILE* f, const EventArgs* a) {
    if (!a) {
        std::fputs("null", f);
    } else if (auto* b = dynamic_cast<const BoolArgs*>(a)) {
        std::fprintf(f, "{\"value\":%s}", b->value ? "true" : "false");
    } else if (auto* i = dynamic_cast<const IntArgs*>(a)) {
        std::fprintf(f, "{\"value\":%d}", i->value);
    } else if (auto* c = dynamic_cast<const CurrencyArgs*>(a)) {
        std::fprintf(f, "{\"currencyId\":%d,\"changeAmount\":%d,\"addIncrementally\":%s}", c->currencyId,
                     c->changeAmount, c->addIncrementally ? "true" : "false");
    } else if (auto* e = dynamic_cast<const EnumArgsBase*>(a)) {
        std::fprintf(f, "{\"value\":%d}", static_cast<int>(e->EnumValue()));
    } else if (auto* l = dynamic_cast<const LevelLoadedArgs*>(a)) {
        std::fprintf(f,
                     "{\"tutorialLevelCount\":%d,\"totalLevelCount\":%d,\"shuffle\":%s,\"sceneMode\":%s,"
                     "\"useManagerSceneLightSettings\":%s}",
                     l->tutorialLevelCount, l->totalLevelCount, l->shuffle ? "true" : "false",
                     l->sceneMode ? "true" : "false", l->useManagerSceneLightSettings ? "true" : "false");
    } else if (auto* v = dynamic_cast<const Vector3Args*>(a)) {
        std::fprintf(f, "{\"x\":%.4f,\"y\":%.4f,\"z\":%.4f}", v->x, v->y, v->z);
    } else if (auto* col = dynamic_cast<const CollisionArgs*>(a)) {
        auto* o = col->value.get();
        std::fprintf(f, "{\"collider\":\"%s\"}", o ? o->sceneObject().name.c_str() : "");
    } else {
        std::fputs("{}", f);
    }
}

bool ButtonReady(engine::Selectable* b) {
    return b && b->isActiveAndEnabled() && b->IsInteractable();
}

void TapCentreOf(engine::Component& c) {
    auto* rt = c.GetComponent<engine::RectTransform>();
    if (!rt) return;
    engine::Vector2 p = rt->screenRect().center();
    engine::ScriptedPointer().Tap(p.x, p.y);
}

}  // namespace

HeadlessSession::HeadlessSession(engine::World& world, const Options& options)
    : world_(world),
      options_(options),
      autopilot_(world, Autopilot::Tuning::ForSkill(options.skill).value_or(Autopilot::Tuning::Fair())) {
    if (options_.debugOverlay) Tandrix::Utility::DeveloperKeys::Get().debugOption = true;
    if (options_.stageKnockdown >= 0) staged_ = std::make_unique<StagedKnockdown>(world_, options_.stageKnockdown);
    if (!options_.trace.empty()) {
        trace_ = std::fopen(options_.trace.c_str(), "w");
        if (!trace_) engine::LogError("brick-isles: cannot write the trace file " + options_.trace);
    }
    EventManager::SetTraceHook([this](EventTypes kind, const EventArgs* args) { OnEvent(static_cast<int>(kind), args); });
}

HeadlessSession::~HeadlessSession() {
    EventManager::SetTraceHook({});
    if (trace_) std::fclose(trace_);
}

void HeadlessSession::OnEvent(int kindValue, const void* rawArgs) {
    auto kind = static_cast<EventTypes>(kindValue);
    auto* args = static_cast<const EventArgs*>(rawArgs);
    double now = world_.time().time;
    if (trace_) {
        std::fprintf(trace_, "{\"frame\":%" PRId64 ",\"time\":%.4f,\"event\":\"%s\",\"args\":", world_.time().frameCount,
                     now, EventTypeName(kind));
        WriteArgs(trace_, args);
        std::fputs("}\n", trace_);
    }
    if (kind == ArenaEvents::TowerDestroyed) ++towersFallen_;
    switch (kind) {
        case EventTypes::LevelLoaded:
            inLevel_ = true;
            started_ = false;
            loadedAt_ = now;
            towersFallen_ = 0;
            autopilot_.Reset();
            ArenaStats::Get().Reset();
            break;
        case EventTypes::LevelStart:
            started_ = true;
            levelStartTime_ = now;
            if (auto* i = dynamic_cast<const IntArgs*>(args)) startLevel_ = i->value;
            break;
        case EventTypes::LevelSuccess: FinishLevel("win"); break;
        case EventTypes::LevelFail: FinishLevel("loss"); break;
        default: break;
    }
}

void HeadlessSession::FinishLevel(const char* outcome) {
    // The first result of a level wins, as in the menus.
    if (!inLevel_ || !started_) return;
    inLevel_ = false;
    LevelResult r;
    r.level = startLevel_;
    r.outcome = outcome;
    r.gameSeconds = world_.time().time - levelStartTime_;
    r.towersFallen = towersFallen_;
    r.bricksLaid = ArenaStats::Get().bricksLaid;
    results_.push_back(r);
    PrintLine(r);
    lastWasWin_ = r.outcome == "win";
    awaitingButton_ = r.outcome != "timeout";
}

void HeadlessSession::PrintLine(const LevelResult& r) const {
    std::printf("level %d: %s after %.1f s, bricks laid player %d enemy1 %d enemy2 %d enemy3 %d, towers fallen %d\n",
                r.level + 1, r.outcome.c_str(), r.gameSeconds, r.bricksLaid[0], r.bricksLaid[1], r.bricksLaid[2],
                r.bricksLaid[3], r.towersFallen);
    std::fflush(stdout);
}

void HeadlessSession::DriveInput() {
    double now = world_.time().time;
    MainManager* main = MainManager::Existing();
    if (!main) return;
    auto* settings = main->EditorGameSettings();
    bool waitsForTouch = settings && settings->controllerType != ControllerType::None;

    if (inLevel_ && !started_ && waitsForTouch && loadedAt_ >= 0 && now - loadedAt_ >= kFirstTouchDelay) {
        loadedAt_ = -1;  // one touch per load
        engine::ScriptedPointer().Tap(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f);
    }
    if (inLevel_ && started_ && now - levelStartTime_ > kLevelTimeout) {
        FinishLevel("timeout");
        EventRunner::LoadSceneStart(false);
    }
    if (awaitingButton_) {
        engine::Selectable* button = nullptr;
        if (lastWasWin_) {
            if (auto* w = world_.FindObjectOfType<WinPanel>()) button = w->nextLevelButton.get();
        } else if (auto* f = world_.FindObjectOfType<FailPanel>()) {
            button = f->restartButton.get();
        }
        if (ButtonReady(button)) {
            awaitingButton_ = false;
            TapCentreOf(*button);
        }
    }
}

void HeadlessSession::SetAutopilotEnabled(bool on) {
    // Switched off mid-move, the stick must not stay deflected.
    if (autopilotOn_ && !on) autopilot_.Release();
    autopilotOn_ = on;
}

void HeadlessSession::BeforeFrame() {
    DriveInput();
    // The character stands still while the rival comes, as a player who took the finger off.
    const bool hold = staged_ && staged_->BeforeFrame();
    if (hold && !seatHeld_ && autopilotOn_) autopilot_.Release();
    seatHeld_ = hold;
    if (autopilotOn_ && !hold) autopilot_.Update();
}

void HeadlessSession::Step() {
    const int64_t writes = autopilot_.writes();
    BeforeFrame();
    if (recorder_) {
        recorder_->NoteFrameTime(kFrame);
        if (autopilot_.writes() != writes) recorder_->NoteStick(autopilot_.lastInput());
    }
    world_.Step(kFrame);
    if (recorder_) recorder_->EndFrame();
    ++frames_;
}

int HeadlessSession::Run() {
    const int levels = options_.levels;
    const int64_t budget = options_.frames >= 0
                               ? options_.frames
                               : static_cast<int64_t>(levels + 1) * static_cast<int64_t>((kLevelTimeout + 60) / kFrame);
    auto& scenes = engine::SceneManager::Get();
    const int failedBefore = scenes.failedLoadCount();
    bool loadFailed = false;
    while (frames_ < budget && static_cast<int>(results_.size()) < levels) {
        Step();
        // Nothing comes after a scene that will never load: stop instead of idling out the budget.
        if ((loadFailed = scenes.failedLoadCount() != failedBefore)) break;
    }
    int wins = 0, losses = 0, timeouts = 0;
    double seconds = 0;
    for (auto& r : results_) {
        wins += r.outcome == "win";
        losses += r.outcome == "loss";
        timeouts += r.outcome == "timeout";
        seconds += r.gameSeconds;
    }
    std::printf("summary: %zu levels played, %d won, %d lost, %d timed out, %.1f s of play, %d frames\n",
                results_.size(), wins, losses, timeouts, seconds, frames_);
    std::fflush(stdout);
    if (loadFailed) {
        std::fprintf(stderr, "brick-isles: a scene could not be loaded: %s\n", scenes.lastLoadError().c_str());
        return kExitContentError;
    }
    // With a frame limit the caller asked for frames, not levels.
    if (options_.frames < 0 && static_cast<int>(results_.size()) < levels) {
        std::fprintf(stderr, "brick-isles: only %zu of %d levels were played\n", results_.size(), levels);
        return kExitIncomplete;
    }
    return kExitOk;
}

}  // namespace app
