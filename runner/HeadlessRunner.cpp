/*
 * Plays levels by stepping the world, watching the raised events and tapping where a person would.
 * Each Step runs the scripted input and the player, then the world. Events come back through the
 * trace hook to OnEvent, which keeps the level flags that DriveInput reads on a later frame. A
 * load arms the first touch, a start sets the level clock, and a result goes to FinishLevel, which
 * records it and sets DriveInput looking for the panel's button. Run repeats this and sums up.
 */
#include "runner/HeadlessRunner.h"

#include <algorithm>
#include <cinttypes>

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/ScriptedPointer.h"
#include "engine/ui/Selectable.h"
#include "framework/GameDescription.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "framework/utility/DeveloperKeys.h"
#include "menus/FailPanel.h"
#include "menus/WinPanel.h"

namespace Tandrix::Runner {
namespace {

using Managers::MainManager;
using namespace Managers::Events;

// Accepts null, so a panel that was not found counts as not ready.
bool ButtonReady(engine::Selectable* b) {
    return b && b->isActiveAndEnabled() && b->IsInteractable();
}

// Aims at the middle of the component's screen rectangle; without a RectTransform no tap is made.
void TapCentreOf(engine::Component& c) {
    auto* rt = c.GetComponent<engine::RectTransform>();
    if (!rt) return;
    engine::Vector2 p = rt->screenRect().center();
    engine::ScriptedPointer().Tap(p.x, p.y);
}

}  // namespace

// One JSON object per record kind; values printed with fixed precision so traces compare equal.
void WriteTraceArgs(std::FILE* f, const EventArgs* a) {
    // The type is found by trying each cast in turn. Null prints as null and a type outside the
    // chain as {}, so the args value is always filled.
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
        std::fprintf(f, "{\"value\":%" PRId64 "}", e->EnumValue());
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

HeadlessRunner::HeadlessRunner(engine::World& world, HeadlessOptions options, ScriptedPlayer* player,
                               LevelReport* report)
    : world_(world), options_(std::move(options)), player_(player), report_(report) {
    // Written as a negated test so that NaN is replaced too, which a plain <= 0 would let through.
    if (!(options_.frameMin > 0)) options_.frameMin = kFrame;
    // A maximum below the minimum is raised to it, so setting only frameMin to 0.05 gives a fixed
    // 0.05 s frame.
    options_.frameMax = std::max(options_.frameMax, options_.frameMin);
    frameState_ = options_.frameSeed;
    lastFrame_ = options_.frameMin;
    if (options_.debugOverlay) Utility::DeveloperKeys::Get().debugOption = true;
    if (!options_.trace.empty()) {
        trace_ = std::fopen(options_.trace.c_str(), "w");
        // The run goes on without a trace, since each write checks trace_ first.
        if (!trace_) engine::LogError(Game().name + ": cannot write the trace file " + options_.trace);
    }
    EventManager::SetTraceHook([this](EventTypes kind, const EventArgs* args) { OnEvent(kind, args); });
}

HeadlessRunner::~HeadlessRunner() {
    // The hook captures this and writes to trace_, so it has to go before the file is closed.
    EventManager::SetTraceHook({});
    if (trace_) std::fclose(trace_);
}

void HeadlessRunner::OnEvent(EventTypes kind, const EventArgs* args) {
    double now = world_.time().time;
    if (trace_) {
        std::fprintf(trace_, "{\"frame\":%" PRId64 ",\"time\":%.4f,\"event\":\"%s\",\"args\":", world_.time().frameCount,
                     now, EventTypeName(kind));
        WriteTraceArgs(trace_, args);
        std::fputs("}\n", trace_);
    }
    // Both flags are set afresh here: a result counts only after a load and then a start.
    if (kind == EventTypes::LevelLoaded) {
        inLevel_ = true;
        started_ = false;
        loadedAt_ = now;
        if (player_) player_->LevelLoaded();
        if (report_) report_->LevelLoaded();
    }
    // The report sees the event before FinishLevel asks it for Detail, so its figures can include
    // the very event that ended the level.
    if (report_) report_->OnEvent(kind, args);
    switch (kind) {
        case EventTypes::LevelStart:
            started_ = true;
            levelStartTime_ = now;
            // With other arguments the previous level number is kept.
            if (auto* i = dynamic_cast<const IntArgs*>(args)) startLevel_ = i->value;
            break;
        case EventTypes::LevelSuccess: FinishLevel("win"); break;
        case EventTypes::LevelFail: FinishLevel("loss"); break;
        default: break;
    }
}

void HeadlessRunner::FinishLevel(const char* outcome) {
    // The first result of a level wins, as in the menus.
    if (!inLevel_ || !started_) return;
    // Cleared at once, so a second result is ignored until the next load.
    inLevel_ = false;
    LevelResult r;
    r.level = startLevel_;
    r.outcome = outcome;
    r.gameSeconds = world_.time().time - levelStartTime_;
    // Detail receives the level, outcome and time already filled in; its own text is still empty.
    if (report_) r.detail = report_->Detail(r);
    results_.push_back(r);
    PrintLine(r);
    lastWasWin_ = r.outcome == "win";
    // A timeout leaves no result panel to press; DriveInput asks for the scene load itself.
    awaitingButton_ = r.outcome != "timeout";
}

void HeadlessRunner::PrintLine(const LevelResult& r) const {
    std::printf("level %d: %s after %.1f s%s\n", r.level + 1, r.outcome.c_str(), r.gameSeconds, r.detail.c_str());
    std::fflush(stdout);
}

void HeadlessRunner::DriveInput() {
    double now = world_.time().time;
    MainManager* main = MainManager::Existing();
    if (!main) return;
    auto* settings = main->EditorGameSettings();
    // Missing settings count as not waiting, so no first touch is sent.
    bool waitsForTouch = settings && settings->controllerType != ControllerType::None;

    // A level loaded at 12.0 s is touched on the first frame at or after 12.5 s.
    if (inLevel_ && !started_ && waitsForTouch && loadedAt_ >= 0 && now - loadedAt_ >= kFirstTouchDelay) {
        loadedAt_ = -1;  // one touch per load
        engine::ScriptedPointer().Tap(engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f);
    }
    if (inLevel_ && started_ && now - levelStartTime_ > kLevelTimeout) {
        // This clears inLevel_, so the timeout branch runs once per level.
        FinishLevel("timeout");
        EventRunner::LoadSceneStart(false);
    }
    // Tried again each frame until the button is active and interactable, so a panel may take its
    // time to appear.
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

void HeadlessRunner::SetPlayerEnabled(bool on) {
    // Switched off mid-move, the controls must not stay held.
    if (playerOn_ && !on && player_) player_->Release();
    playerOn_ = on;
}

void HeadlessRunner::BeforeFrame() {
    DriveInput();
    // An unset holdPlayer means no hold. The scripted input above has already run, so taps go on
    // during a hold.
    const bool hold = holdPlayer && holdPlayer();
    // Comparing with held_ releases the controls only on the first frame of a hold, not on each
    // one.
    if (hold && !held_ && playerOn_ && player_) player_->Release();
    held_ = hold;
    if (!hold) UpdatePlayer();
}

void HeadlessRunner::Step() {
    if (stepStart) stepStart();
    BeforeFrame();
    lastFrame_ = options_.frameMin;
    if (options_.frameMax > options_.frameMin) {
        // splitmix64: a generator of the runner's own, so uneven frames leave the game's draws alone.
        uint64_t z = (frameState_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 24 bits fit a float exactly, so u lies in [0, 1). With u = 0.5, limits of 0.02
        // and 0.06 give a frame of 0.04 s. The same seed repeats the same sequence.
        const float u = static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
        lastFrame_ = options_.frameMin + (options_.frameMax - options_.frameMin) * u;
    }
    if (beforeWorldStep) beforeWorldStep();
    world_.Step(lastFrame_);
    if (afterWorldStep) afterWorldStep();
    ++frames_;
}

HeadlessEnd HeadlessRunner::Run() {
    const int levels = options_.levels;
    // Without a frame limit, each level gets its timeout plus 60 s, counted in the shortest
    // frames, and one level's share is added on top. Three levels at 1/60 s get four shares of
    // about 39,600 frames.
    const int64_t budget = options_.frames >= 0
                               ? options_.frames
                               : static_cast<int64_t>(levels + 1) *
                                     static_cast<int64_t>((kLevelTimeout + 60) / options_.frameMin);
    auto& scenes = engine::SceneManager::Get();
    // Only failures after this point stop the run; the count may already be above zero.
    const int failedBefore = scenes.failedLoadCount();
    bool loadFailed = false;
    // Neither count is reset here, so frames and results from Step calls made before Run use up
    // the limits too.
    while (frames_ < budget && static_cast<int>(results_.size()) < levels) {
        Step();
        // Nothing comes after a scene that will never load: stop instead of idling out the budget.
        if ((loadFailed = scenes.failedLoadCount() != failedBefore)) break;
    }
    int wins = 0, losses = 0, timeouts = 0;
    double seconds = 0;
    for (auto& r : results_) {
        // Each comparison adds 0 or 1.
        wins += r.outcome == "win";
        losses += r.outcome == "loss";
        timeouts += r.outcome == "timeout";
        seconds += r.gameSeconds;
    }
    std::printf("summary: %zu levels played, %d won, %d lost, %d timed out, %.1f s of play, %d frames\n",
                results_.size(), wins, losses, timeouts, seconds, frames_);
    std::fflush(stdout);
    // Tested first, so a failed load is reported as such even when a frame limit was set.
    if (loadFailed) {
        loadError_ = scenes.lastLoadError();
        return HeadlessEnd::LoadFailed;
    }
    // With a frame limit the caller asked for frames, not levels.
    if (options_.frames < 0 && static_cast<int>(results_.size()) < levels) return HeadlessEnd::Incomplete;
    return HeadlessEnd::Played;
}

}  // namespace Tandrix::Runner
