#include "app/Game.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <fstream>
#include <functional>
#include <optional>

#include "app/Replay.h"
#include "app/Headless.h"
#include "app/LevelTitle.h"
#include "app/LoadErrorPanel.h"
#include "app/MenuPad.h"
#include "app/Registration.h"
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/MainLoop.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "engine/render/gl/WindowedGame.h"
#include "engine/ui/FloatingJoystick.h"
#include "framework/events/EventArgs.h"
#include "framework/events/EventRunner.h"
#include "arena/IngameManager.h"
#include "engine/platform/KeyBindings.h"
#include "menus/ControlsPanel.h"
#include "menus/SettingsPanel.h"
#include "framework/ContentSearch.h"
#include "framework/GameDescription.h"
#include "framework/utility/DeveloperKeys.h"
#include "runner/DebugHud.h"
#include "runner/StartUp.h"

namespace app {
namespace {

// The folder of the running executable, so an installed or unpacked game finds its data from
// wherever it is started.
std::string ExecutableFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

bool HasDisplay() {
#ifdef __EMSCRIPTEN__
    return true;  // the page's canvas
#endif
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Escape and a lost focus go through the settings panel, so pausing follows the game's own rules
// (the time scale eases to 0 and back, the music is muffled).
SettingsPanel* FindSettings() { return engine::World::Get().FindObjectOfType<SettingsPanel>(true); }

bool SettingsShown(SettingsPanel& p) {
    auto* group = p.canvasGroup.get();
    return p.sceneObject().activeInHierarchy() && group && group->alpha > 0.5f;
}

// A level is ready once its arena manager exists; the managers and the bus exist before it.
bool LevelReady() {
    return Tandrix::Managers::Events::EventRunner::Bus() && engine::World::Get().FindObjectOfType<IngameManager>();
}

// Playing on is right when the settings could not be written, but the run must not end as if
// all were well.
int SettingsOutcome(engine::World& world, int rc) {
    auto* prefs = world.FindSystem<engine::PrefsStore>();
    if (!prefs || !prefs->dirty()) return rc;
    std::fprintf(stderr, "brick-isles: progress was not saved: the stored settings in %s could not be written\n",
                 prefs->folder().c_str());
    return rc == kExitOk ? kExitNotSaved : rc;
}

// Steering with the keys or a stick starts and ends a "hold" like a finger does, so a player
// without a touch screen can start the level by just moving.
std::function<void(engine::Vector2)> HoldSteering(engine::World& world) {
    auto holding = std::make_shared<bool>(false);
    auto hold = std::make_shared<Tandrix::Managers::Events::Vector3Args>();
    return [holding, hold, pad = &world.GetSystem<MenuPad>()](engine::Vector2 v) {
        using Tandrix::Managers::Events::EventRunner;
        // The D-pad and stick move through an open menu; they do not start the level behind it.
        bool now = v.sqrMagnitude() > 0.0f && !pad->OpenMenu();
        if (now == *holding) return;
        *holding = now;
        hold->FromVector({v.x, v.y, 0});
        if (now)
            EventRunner::HoldStart(hold.get());
        else
            EventRunner::HoldFinish(hold.get());
    };
}

// The folder a replay plays on, with the recorded stored settings in it; removed afterwards.
struct ReplayProfile {
    std::string folder;
    ~ReplayProfile() {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    bool Make(const std::string& prefsText, std::string& error) {
        std::string pattern = (std::filesystem::temp_directory_path() / "brick-replay-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            error = "cannot make a profile folder for the replay";
            return false;
        }
        folder = pattern;
        std::ofstream out(folder + "/prefs.json", std::ios::binary);
        out << prefsText;
        if (!out.flush()) {
            error = "cannot write the replay's stored settings to " + folder;
            return false;
        }
        return true;
    }
};

// Headless playback: the recorded frames, one after the other, as fast as they go.
int PlayReplay(engine::World& world, const Options& options, const ReplayPlayer& replay) {
    std::unique_ptr<HeadlessSession> pilot;
    if (replay.autopilot()) pilot = std::make_unique<HeadlessSession>(world, options);
    ReplayPlayer::Handlers handlers;
    handlers.keyDown = OnWindowKeyDown;
    handlers.focusLost = OnWindowFocusLost;
    // What the window does with its steering axes: every joystick, then the hold events.
    auto hold = HoldSteering(world);
    auto last = std::make_shared<engine::Vector2>();
    handlers.steer = [hold, last, &world](engine::Vector2 v) {
        if (v == *last && v == engine::Vector2{}) return;
        for (engine::FloatingJoystick* j : world.FindObjectsOfType<engine::FloatingJoystick>()) j->SetExternalInput(v);
        hold(v);
        *last = v;
    };
    std::string message;
    for (size_t i = 0; i < replay.frameCount(); ++i) {
        if (pilot) pilot->UpdateAutopilot();
        replay.Feed(world, i, handlers);
        world.Step(replay.frame(i).dt);
        if (!replay.Check(world, i, message)) {
            std::fprintf(stderr, "brick-isles: %s\n", message.c_str());
            world.Quit();
            return kExitReplayDiffers;
        }
    }
    std::printf("replay: %zu frames played as recorded\n", replay.frameCount());
    world.Quit();
    return kExitOk;
}

// Everything a run keeps, on the heap: in a browser the frames go on after RunGame has
// returned. Members are destroyed in reverse: the window before the world, the world before the
// replay's profile folder is removed.
struct GameRun {
    Options options;
    std::optional<ReplayPlayer> replay;
    ReplayProfile replayProfile;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<ReplayRecorder> recorder;
    engine::gl::WindowOptions wo;
    std::unique_ptr<HeadlessSession> pilot;
    std::unique_ptr<engine::gl::WindowedSession> session;
    std::unique_ptr<LevelTitle> title;
    size_t next = 0;  // the replay's frame
    std::string differs;
    int failures = 0;
    bool loadFailed = false;
    int rc = kExitOk;
};

int RunWindow(const std::shared_ptr<GameRun>& run) {
    GameRun* r = run.get();
    engine::World& world = *r->world;
    const Options& options = r->options;
    ReplayRecorder* recorder = r->recorder.get();
    const ReplayPlayer* replay = r->replay ? &*r->replay : nullptr;
    engine::gl::WindowOptions& wo = r->wo;
    wo.frames = options.frames;
    wo.screenshotPath = options.screenshot;
    wo.shadows = options.shadows;
    wo.renderScale = options.renderScale;
    wo.frameStats = options.frameStats;
    // Pictures are made on a fixed frame time so that the same flags give the same picture.
    if (!options.screenshot.empty()) wo.fixedFrameTime = 1.0f / 60.0f;
    wo.requestedWidth = options.width;
    wo.requestedHeight = options.height;
    wo.requestedFullscreen = options.fullscreen;
#ifdef __EMSCRIPTEN__
    wo.rememberWindow = false;  // the page decides the canvas's size and place
#endif
    wo.onFocusLost = OnWindowFocusLost;
    wo.onKeyDown = OnWindowKeyDown;
    wo.onSteer = HoldSteering(world);
    // With --autopilot the headless player takes the seat in the window too.
    if (replay ? replay->autopilot() : options.autopilot) {
        r->pilot = std::make_unique<HeadlessSession>(world, options);
        wo.beforeStep = [p = r->pilot.get()] { p->BeforeFrame(); };
    }
    if (recorder) {
        wo.filterFrameTime = [recorder](float dt) {
            recorder->NoteFrameTime(dt);
            return dt;
        };
        wo.filterSteering = [recorder](engine::Vector2 v) {
            recorder->NoteSteering(v);
            return v;
        };
        wo.onFocusLost = [recorder] {
            recorder->NoteFocusLost();
            OnWindowFocusLost();
        };
        wo.beforeStep = [recorder, p = r->pilot.get()] {
            if (!p) return;
            const int64_t writes = p->autopilot().writes();
            p->BeforeFrame();
            if (p->autopilot().writes() != writes) recorder->NoteStick(p->autopilot().lastInput());
        };
        wo.afterStep = [recorder] {
            recorder->EndFrame();
            return true;
        };
    }
    // A replay in the window: its frames at their recorded times, the devices left out.
    if (replay) {
        wo.deviceInput = false;
        wo.frames = static_cast<int>(replay->frameCount());
        wo.filterFrameTime = [replay, r](float) { return replay->frame(r->next).dt; };
        wo.filterSteering = [replay, r](engine::Vector2) {
            return replay->frame(r->next).steer.value_or(engine::Vector2{});
        };
        ReplayPlayer::Handlers handlers;
        handlers.keyDown = OnWindowKeyDown;
        handlers.focusLost = OnWindowFocusLost;  // the window steers itself from filterSteering
        wo.beforeStep = [replay, r, handlers, p = r->pilot.get()] {
            if (p) p->UpdateAutopilot();
            replay->Feed(*r->world, r->next, handlers);
        };
        wo.afterStep = [replay, r] { return replay->Check(*r->world, r->next++, r->differs); };
    }
    // The page title (the window's on the desktop) follows the level.
    r->title = std::make_unique<LevelTitle>([r](const std::string& t) { r->session->SetTitle(t); });
    wo.beforeStep = [r, inner = wo.beforeStep] {
        r->title->Update();
        if (inner) inner();
    };
    // A scene that cannot be loaded stops play with a panel that says so, never a frozen screen.
    r->failures = engine::SceneManager::Get().failedLoadCount();
    wo.afterStep = [r, inner = wo.afterStep] {
        const bool goOn = !inner || inner();
        auto& scenes = engine::SceneManager::Get();
        if (scenes.failedLoadCount() != r->failures) {
            r->failures = scenes.failedLoadCount();
            r->loadFailed = true;
            engine::World* w = r->world.get();
            LoadErrorPanel::Show(
                *w, scenes.lastLoadError(),
                [r, w] {
                    // The level loader loads the current level again (a file fixed meanwhile loads).
                    r->loadFailed = false;
                    if (!w->FindScene(Tandrix::Game().levelLoaderScene))
                        engine::SceneManager::Get().LoadScene(Tandrix::Game().levelLoaderScene, engine::LoadSceneMode::Additive);
                },
                [w] { w->Quit(); });
        }
        return goOn;
    };
    r->session = std::make_unique<engine::gl::WindowedSession>(world, wo);

    auto finish = [run] {
        GameRun& g = *run;
        int rc = g.session->Finish();
        g.world->Quit();
        if (g.loadFailed && rc == kExitOk) rc = kExitContentError;
        if (!g.differs.empty()) {
            std::fprintf(stderr, "brick-isles: %s\n", g.differs.c_str());
            g.rc = kExitReplayDiffers;
            return;
        }
        if (g.replay && rc == kExitOk) std::printf("replay: %zu frames played as recorded\n", g.next);
        g.rc = SettingsOutcome(*g.world, rc);
    };
    if (!r->session->Open()) {
        finish();
        return 1;
    }
    // The browser paces its own frames (one per display refresh).
    const bool paced = !engine::MainLoopReturnsAtOnce();
    engine::RunMainLoop([r, paced] { return r->session->Frame(paced); }, finish);
    return r->rc;
}

}  // namespace

void OnWindowKeyDown(engine::Key k) {
    engine::World& world = engine::World::Get();
    auto* controls = world.FindObjectOfType<ControlsPanel>(true);
    // A key for the controls page's remapping is that key's only use.
    if (controls && controls->listening()) return;
    engine::KeyBindings& keys = world.GetSystem<engine::KeyBindings>();
    SettingsPanel* settings = FindSettings();
    if (k == engine::Key::Escape) {
        if (controls && controls->shown())
            controls->Close();
        else if (settings)
            SettingsShown(*settings) ? settings->Exit() : settings->Open();
    } else if (keys.IsKey(ControlsPanel::kPauseAction, k)) {
        if (!settings || !LevelReady()) return;
        if (controls && controls->shown()) controls->Close();
        SettingsShown(*settings) ? settings->Exit() : settings->Open();
    } else if (keys.IsKey(ControlsPanel::kRestartAction, k)) {
        // Only while the level is being played: the settings button is hidden once it is won or
        // lost, and the result panels offer their own way on.
        if (!settings || !LevelReady() || !settings->openButton ||
            !settings->openButton->sceneObject().activeInHierarchy())
            return;
        if (controls && controls->shown()) controls->Close();
        settings->Restart();
    }
}

void OnWindowFocusLost() {
    if (!LevelReady()) return;
    if (SettingsPanel* p = FindSettings(); p && !SettingsShown(*p)) p->Open();
}

engine::Content::RootFound FindContent(const Options& options) {
    engine::Content::RootSearch search;
    search.commandLine = options.content;
#ifdef __EMSCRIPTEN__
    // The page packs the content at /content.
    if (search.commandLine.empty()) search.commandLine = "/content";
#endif
    if (const char* env = std::getenv("BRICK_ISLES_CONTENT")) search.environment = env;
    search.executableFolder = ExecutableFolder();
    search.developerFallback = options.developerContent;
    return engine::Content::FindRoot(search);
}

int RunGame(const Options& options) {
    // Only the autopilot's session arranges the meeting (and starts the level for it).
    const bool windowed = !options.screenshot.empty() || (!options.headless && HasDisplay());
    if (options.stageKnockdown >= 0 && windowed && !options.autopilot) {
        std::fprintf(stderr, "brick-isles: --stage-knockdown needs --autopilot in a window\n");
        return kExitUsage;
    }
    Tandrix::UseGame(BrickIsles());
    if (!options.profile.empty()) engine::Profile::SetFolder(options.profile);
#ifdef __EMSCRIPTEN__
    // The page keeps /profile in IndexedDB (app/web/pre.js).
    if (options.profile.empty()) engine::Profile::SetFolder("/profile");
#endif
    auto run = std::make_shared<GameRun>();
    run->options = options;
    // A replay starts where its recording started: its seed and its stored settings, on a
    // profile of its own so that the player's progress is neither used nor touched.
    std::optional<ReplayPlayer>& replay = run->replay;
    ReplayProfile& replayProfile = run->replayProfile;
    if (!options.replay.empty()) {
        std::string error;
        replay = ReplayPlayer::Load(options.replay, error);
        if (!replay || !replayProfile.Make(replay->prefsText(), error)) {
            std::fprintf(stderr, "brick-isles: %s\n", error.c_str());
            return kExitUsage;
        }
        engine::Profile::SetFolder(replayProfile.folder);
    }
    engine::Content::RootFound content = FindContent(options);
    if (options.paths) {
        // Players ask where their saves are; scripts read these two lines.
        std::printf("content: %s\nprofile: %s\n", content.folder.empty() ? "(none)" : content.folder.c_str(),
                    engine::Profile::Folder().c_str());
        if (content.folder.empty()) std::fprintf(stderr, "brick-isles: %s\n", content.error.c_str());
        return content.folder.empty() ? kExitContentError : kExitOk;
    }
    if (content.folder.empty()) {
        std::fprintf(stderr, "brick-isles: %s\n", content.error.c_str());
        return kExitContentError;
    }
    // The framework's pack beneath the game's content (its manager scene, menus and panels).
    Tandrix::ContentFound found{content.folder, {}, {}};
#ifdef __EMSCRIPTEN__
    found.pack = "/framework-content";  // packed beside /content
#else
    engine::Content::RootSearch gameSearch;
    gameSearch.executableFolder = ExecutableFolder();
    gameSearch.developerFallback = options.developerContent;
    engine::Content::RootFound pack = engine::Content::FindRoot(Tandrix::PackSearch(gameSearch));
    if (pack.folder.empty()) {
        std::fprintf(stderr, "brick-isles: %s\n", pack.error.c_str());
        return kExitContentError;
    }
    found.pack = pack.folder;
#endif
    Tandrix::UseContent(found);
    Tandrix::Runner::StartGame(BrickIslesSetup());

    run->world = std::make_unique<engine::World>();
    engine::World& world = *run->world;
    world.random().InitState(replay ? replay->seed() : options.seed);
    if (options.startLevel > 0 && !replay) {
        // Progress as if the earlier levels were won in the first pass through the list.
        engine::Prefs::SetInt("Level", options.startLevel - 1);
        engine::Prefs::DeleteKey("LevelList");
    }

    // A picture is drawn by the window renderer even without a display (offscreen EGL context).
    bool window = !options.screenshot.empty() || (!options.headless && HasDisplay());
    if (window && !HasDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 0);

    std::unique_ptr<ReplayRecorder>& recorder = run->recorder;
    if (!options.record.empty()) {
        // Headless, the autopilot always has the seat.
        recorder = std::make_unique<ReplayRecorder>(world, options.seed, options.autopilot || !window, options.record);
        if (!recorder->error().empty()) {
            std::fprintf(stderr, "brick-isles: %s\n", recorder->error().c_str());
            return kExitUsage;
        }
    }

    // The manager scene boots everything else: the root manager waits for the SDK, starts the
    // managers and loads the level loader.
    if (std::string error; !Tandrix::Runner::LoadManagerScene(error)) {
        std::fprintf(stderr, "brick-isles: %s\n", error.c_str());
        return kExitContentError;
    }

    Tandrix::Utility::DeveloperKeys::Get().debugOption = options.debugOverlay;
    Tandrix::Runner::DebugHud::Create(options.debugOverlay);
    if (window) return RunWindow(run);
    if (replay) return PlayReplay(world, options, *replay);

    HeadlessSession session(world, options);
    session.SetRecorder(recorder.get());
    int rc = session.Run();
    world.Quit();
    engine::Log("brick-isles: ran " + std::to_string(session.framesRun()) + " frames, " +
                std::to_string(world.time().time) + " s of game time, " + std::to_string(engine::ErrorCount()) +
                " errors logged");
    return SettingsOutcome(world, rc);
}

}  // namespace app
