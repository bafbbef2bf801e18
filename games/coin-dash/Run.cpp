/*
 * Parses the command line and carries one run from the content search to the exit code. Run needs
 * the content before it creates the world, and the start level stored before it loads the manager
 * scene; then it plays in a window or headless. The same scripted player serves both: headless,
 * the runner drives the whole run, while in a window it is called before each step. Once the world
 * has quit, a successful code can still turn into the one for unsaved settings.
 */
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "engine/render/gl/WindowedGame.h"
#include "framework/ContentSearch.h"
#include "framework/events/EventArgs.h"
#include "framework/events/EventRunner.h"
#include "games/coin-dash/CoinDash.h"
#include "games/coin-dash/CoinLevel.h"
#include "games/coin-dash/Pilot.h"
#include "runner/DebugHud.h"
#include "runner/HeadlessRunner.h"
#include "runner/StartUp.h"
#include "menus/SettingsPanel.h"

namespace coindash {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Follows the link Linux keeps to the running program; where it cannot be read the result is an
// empty string, not an exception.
std::string ExecutableFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// A variable that is set but empty does not count as a display.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The whole text must be the number: from_chars skips no leading spaces, and the test of the end
// refuses a tail, as in "12x". A number too large for the type is reported through ec. On a false
// return out may already hold the number that was out of range.
bool ParseInt(const std::string& text, long long lo, long long hi, long long& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && out >= lo && out <= hi;
}

// The game's content, then the framework's pack beneath it.
bool FindContent(const Options& options, std::string& error) {
    engine::Content::RootSearch game;
    game.commandLine = options.content;
    if (const char* env = std::getenv("COIN_DASH_CONTENT")) game.environment = env;
    game.environmentName = "COIN_DASH_CONTENT";
    game.executableFolder = ExecutableFolder();
    game.dataName = "coin-dash";
    game.sourceFolder = "games/coin-dash/content";
    Tandrix::ContentFound found = Tandrix::FindContent(game);
    if (!found.error.empty()) {
        error = found.error;
        return false;
    }
    Tandrix::UseContent(found);
    return true;
}

// Stored settings that could not be written are reported, and the run does not end as if all
// were well.
int SettingsOutcome(engine::World& world, int rc) {
    auto* prefs = world.FindSystem<engine::PrefsStore>();
    // Without a store, or with nothing left unwritten, the run's own code stands.
    if (!prefs || !prefs->dirty()) return rc;
    std::fprintf(stderr, "coin-dash: progress was not saved: the stored settings in %s could not be written\n",
                 prefs->folder().c_str());
    // Only success gives way; a run that already failed keeps the code that says why.
    return rc == kExitOk ? kExitNotSaved : rc;
}

SettingsPanel* Settings(engine::World& world) { return world.FindObjectOfType<SettingsPanel>(true); }

// Judges by what is on screen: the panel must be active and its canvas group more than half
// opaque, so during a fade the answer changes at the midpoint. Without a group it counts as
// closed.
bool Shown(SettingsPanel& p) {
    auto* group = p.canvasGroup.get();
    return p.sceneObject().activeInHierarchy() && group && group->alpha > 0.5f;
}

int RunHeadless(engine::World& world, const Options& options) {
    Pilot pilot;
    CoinReport report;
    Tandrix::Runner::HeadlessOptions ho;
    ho.levels = options.levels;
    ho.frames = options.frames > 0 ? options.frames : -1;
    Tandrix::Runner::HeadlessEnd end;
    int wins = 0, played = 0;
    {
        // The figures are copied out inside this block because the runner ends with it. The pilot
        // and the report are declared earlier, so they outlive the runner that was given their
        // addresses.
        Tandrix::Runner::HeadlessRunner runner(world, ho, &pilot, &report);
        end = runner.Run();
        for (const Tandrix::Runner::LevelResult& r : runner.results()) wins += r.outcome == "win";
        played = static_cast<int>(runner.results().size());
        if (end == Tandrix::Runner::HeadlessEnd::LoadFailed)
            std::fprintf(stderr, "coin-dash: a scene could not be loaded: %s\n", runner.loadError().c_str());
    }
    switch (end) {
        case Tandrix::Runner::HeadlessEnd::LoadFailed: return kExitContentError;
        case Tandrix::Runner::HeadlessEnd::Incomplete:
            std::fprintf(stderr, "coin-dash: only %d of %d levels were played\n", played, options.levels);
            return kExitIncomplete;
        case Tandrix::Runner::HeadlessEnd::Played: break;
    }
    // Lost levels alone do not fail a run. With --expect-wins, 4 wins in 5 levels return
    // kExitLost.
    if (options.expectWins && wins != played) {
        std::fprintf(stderr, "coin-dash: %d of %d levels were won\n", wins, played);
        return kExitLost;
    }
    return kExitOk;
}

int RunWindow(engine::World& world, const Options& options) {
    engine::gl::WindowOptions wo;
    wo.title = "Coin Dash";
    wo.frames = options.frames;
    wo.screenshotPath = options.screenshot;
    if (!options.screenshot.empty()) wo.fixedFrameTime = kFrame;  // the same flags, the same picture
    // Escape opens and closes the settings (which pause the game); losing the focus pauses.
    wo.onKeyDown = [&world](engine::Key k) {
        if (k != engine::Key::Escape) return;
        if (SettingsPanel* s = Settings(world)) Shown(*s) ? s->Exit() : s->Open();
    };
    wo.onFocusLost = [&world] {
        if (!CoinLevel::Current() || CoinLevel::Current()->state() != CoinLevel::State::Playing) return;
        // Opens but never toggles: a panel that is already up must stay up when the focus goes.
        if (SettingsPanel* s = Settings(world); s && !Shown(*s)) s->Open();
    };
    // The keys start a level the way a finger does: steering begins a hold.
    auto holding = std::make_shared<bool>(false);
    // Only a change between zero and non-zero steering raises an event, so turning from one
    // direction to another does not begin a second hold. The flag is shared, so copies of this
    // callback see the same state.
    wo.onSteer = [holding](engine::Vector2 v) {
        using Tandrix::Managers::Events::EventRunner;
        const bool now = v.sqrMagnitude() > 0.0f;
        if (now == *holding) return;
        *holding = now;
        // These arguments live on the stack, so a handler must not keep the pointer after the
        // call.
        Tandrix::Managers::Events::Vector3Args hold;
        hold.FromVector({v.x, v.y, 0});
        now ? EventRunner::HoldStart(&hold) : EventRunner::HoldFinish(&hold);
    };
    // The scripted player in the seat: the framework's runner touches and presses for it.
    Pilot pilot;
    // Declared after the pilot so that it is destroyed first. The frame callback holds a bare
    // pointer to it, which stays valid because RunWindowed returns before this function's locals
    // go.
    std::unique_ptr<Tandrix::Runner::HeadlessRunner> runner;
    if (options.autopilot) {
        Tandrix::Runner::HeadlessOptions ho;
        // Over a million levels, so in practice the window's end stops the play and not this
        // count.
        ho.levels = 1 << 20;
        runner = std::make_unique<Tandrix::Runner::HeadlessRunner>(world, ho, &pilot, nullptr);
        wo.beforeStep = [r = runner.get()] { r->BeforeFrame(); };
    }
    return engine::gl::RunWindowed(world, wo);
}

}  // namespace

// Goes through the arguments once, taking a value from after the equals sign or from the next
// argument: "--levels=3" and "--levels 3" mean the same. The first error returns with options
// unset, which is how the caller tells failure. A repeated flag overwrites the earlier value.
ParseResult ParseArgs(const std::vector<std::string>& args) {
    ParseResult r;
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i], value;
        bool hasValue = false;
        // Splits at the first equals sign, so "--profile=a=b" keeps "a=b" as its value. Short
        // flags are not split: "-h=1" stays whole and ends as an unknown option.
        if (size_t eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            hasValue = true;
        }
        auto take = [&](std::string& out) {
            if (!hasValue) {
                if (i + 1 >= args.size()) return false;
                // Steps over the argument it uses, so the loop does not read it as a flag. It is
                // taken even if it looks like one: "--profile --debug" names a folder "--debug".
                value = args[++i];
            }
            out = value;
            return true;
        };
        auto number = [&](long long lo, long long hi, long long& out) {
            std::string text;
            if (!take(text)) {
                r.error = flag + " needs a value";
                return false;
            }
            if (!ParseInt(text, lo, hi, out)) {
                r.error = flag + " takes a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) +
                          ", not \"" + text + "\"";
                return false;
            }
            return true;
        };
        auto text = [&](std::string& out) {
            // An empty value, as in "--content=", is refused like a missing one.
            if (take(out) && !out.empty()) return true;
            r.error = flag + " needs a value";
            return false;
        };
        long long n = 0;
        if (flag == "--help" || flag == "-h") {
            // Parsing goes on, so a bad option after this one is still reported instead of the
            // help.
            o.help = true;
        } else if (flag == "--headless") {
            o.headless = true;
        } else if (flag == "--autopilot") {
            o.autopilot = true;
        } else if (flag == "--expect-wins") {
            o.expectWins = true;
        } else if (flag == "--debug") {
            o.debugOverlay = true;
        } else if (flag == "--levels") {
            if (!number(1, 1000, n)) return r;
            o.levels = static_cast<int>(n);
        } else if (flag == "--frames") {
            if (!number(1, 100000000, n)) return r;
            o.frames = static_cast<int>(n);
        } else if (flag == "--start-level") {
            if (!number(1, 100000, n)) return r;
            o.startLevel = static_cast<int>(n);
        } else if (flag == "--seed") {
            // The upper bound is the largest signed 64-bit number and the lower is 0, so the cast
            // below keeps the value.
            if (!number(0, 0x7fffffffffffffffLL, n)) return r;
            o.seed = static_cast<uint64_t>(n);
        } else if (flag == "--profile") {
            if (!text(o.profile)) return r;
        } else if (flag == "--content") {
            if (!text(o.content)) return r;
        } else if (flag == "--screenshot") {
            if (!text(o.screenshot)) return r;
        } else {
            // No value has been taken on this path, so i still points at the argument as it was
            // typed, with any "=value" part.
            r.error = "unknown option \"" + args[i] + "\"";
            return r;
        }
        // Switches are checked after the chain has set them: "--debug=0" is an error, not a way to
        // turn the overlay off. The options set so far are dropped with the early return.
        if (hasValue && (flag == "--help" || flag == "-h" || flag == "--headless" || flag == "--autopilot" ||
                         flag == "--expect-wins" || flag == "--debug")) {
            r.error = flag + " takes no value";
            return r;
        }
    }
    r.options = o;
    return r;
}

// The defaults named in this text are typed in by hand; a changed default must be changed here
// too.
std::string HelpText() {
    return "usage: coin-dash [options]\n"
           "Roll the ball over the coins; collect enough of them to win the level.\n"
           "Steer with the mouse (drag), the arrow keys or a gamepad; Escape opens the settings.\n"
           "\n"
           "  --headless          play without a window, with the scripted player\n"
           "  --levels N          headless: levels to play (default 5)\n"
           "  --expect-wins       headless: exit with 5 unless every level was won\n"
           "  --autopilot         the scripted player steers in the window too\n"
           "  --debug             show the debug overlay (F3 shows and hides it)\n"
           "  --start-level N     begin at level N (1-based) instead of the stored progress\n"
           "  --frames N          stop after N frames\n"
           "  --seed N            the random seed (default 1)\n"
           "  --profile DIR       keep stored settings in DIR\n"
           "  --content DIR       the game's content folder\n"
           "  --screenshot FILE   write a PNG of the last frame\n"
           "  --help              this text\n";
}

int Run(const Options& options) {
    // Must come before the progress is written below, so that it goes to the chosen folder.
    if (!options.profile.empty()) engine::Profile::SetFolder(options.profile);
    std::string error;
    if (!FindContent(options, error)) {
        std::fprintf(stderr, "coin-dash: %s\n", error.c_str());
        return kExitContentError;
    }
    Tandrix::Runner::StartGame(Setup());
    engine::World world;
    world.random().InitState(options.seed);
    // Zero or less leaves the stored progress alone. The option counts from 1 and the store from
    // 0: --start-level 3 stores 2.
    if (options.startLevel > 0) {
        // Progress as if the earlier levels were won in the first pass through the list.
        engine::Prefs::SetInt("Level", options.startLevel - 1);
        engine::Prefs::DeleteKey("LevelList");
    }
    if (!Tandrix::Runner::LoadManagerScene(error)) {
        std::fprintf(stderr, "coin-dash: %s\n", error.c_str());
        world.Quit();
        return kExitContentError;
    }
    Tandrix::Runner::DebugHud::Create(options.debugOverlay);
    // A screenshot needs a window even with --headless or without a display. Otherwise a window
    // needs a display, and a run without one falls back to headless.
    const bool window = !options.screenshot.empty() || (!options.headless && HasDisplay());
    // Reached only for a screenshot without a display. The final 0 keeps a driver already set in
    // the environment.
    if (window && !HasDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    int rc = window ? RunWindow(world, options) : RunHeadless(world, options);
    // Quitting comes before the settings check, so what is still unwritten by then is what gets
    // reported.
    world.Quit();
    return SettingsOutcome(world, rc);
}

}  // namespace coindash
