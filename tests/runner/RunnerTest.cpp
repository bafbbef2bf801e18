// The framework's headless runner and start-up, with a game of the tests' own: no content, a
// root manager whose bus is up, and a scripted player and level report that note what they see.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/content/SceneManager.h"
#include "engine/core/Reflect.h"
#include "framework/GameDescription.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "runner/DebugHud.h"
#include "runner/HeadlessRunner.h"
#include "runner/StartUp.h"
#include "support/TempProfile.h"
#include "support/TestWorld.h"

namespace {

using namespace Tandrix::Managers::Events;
using Tandrix::Runner::HeadlessEnd;
using Tandrix::Runner::HeadlessOptions;
using Tandrix::Runner::HeadlessRunner;
using Tandrix::Runner::LevelResult;

// The tests' game: coins are picked up, each raise carries its colour.
enum class Coin : int32_t { Copper = 0, Silver = 1, Gold = 2 };
constexpr EventTypes kCoinTaken{kFirstGameEventKind + 70};

// Counts the calls the runner makes and plays nothing, so the results in these tests come only
// from the events that they raise.
class Seat : public Tandrix::Runner::ScriptedPlayer {
public:
    void LevelLoaded() override { ++loads; }
    void Update() override { ++updates; }
    void Release() override { ++releases; }
    int loads = 0, updates = 0, releases = 0;
};

// Keeps the game's own figure for a level. Loading a level sets it to zero, events add to it, and
// Detail returns the text that ends the result line and keeps a copy of the result it was given.
class Coins : public Tandrix::Runner::LevelReport {
public:
    void LevelLoaded() override { coins = 0; }
    // The comparison adds 1 for a coin and 0 for any other kind. The arguments are not read, so
    // the colour does not matter.
    void OnEvent(EventTypes kind, const EventArgs*) override { coins += kind == kCoinTaken; }
    std::string Detail(const LevelResult& level) override {
        seen.push_back(level);
        return ", coins " + std::to_string(coins);
    }
    int coins = 0;
    std::vector<LevelResult> seen;
};

class RunnerTest : public test::TempProfile, public test::WorldTest {
protected:
    // The bus is made by hand because the manager is disabled before its first frame and so does
    // not make one. It has to exist before a runner or a test uses Bus().
    RunnerTest() {
        root = Make("MainManager")->AddComponent<Tandrix::Managers::MainManager>();
        root->SetEnabled(false);  // the bus alone; no start-up
        root->eventManager = std::make_unique<EventManager>();
        root->eventManager->Initialize();
    }
    EventManager& Bus() { return *root->eventManager; }
    // The load has to come before the start: the load resets the report, and the start carries the
    // level number. That number counts from 0, so 4 is printed as level 5. Both argument objects
    // live on the stack and are valid only during their own call.
    void LoadAndStart(int level) {
        LevelLoadedArgs loaded(0, 3, false, false, false);
        Bus().InvokeEvent(EventTypes::LevelLoaded, &loaded);
        IntArgs start(level);
        Bus().InvokeEvent(EventTypes::LevelStart, &start);
    }
    // The runner gets the addresses of the fixture's seat and coins. They outlive it, since a
    // test's own runner is destroyed at the end of the test body.
    std::unique_ptr<HeadlessRunner> Runner(HeadlessOptions o = {}) {
        return std::make_unique<HeadlessRunner>(world, o, &seat, &coins);
    }

    Tandrix::Managers::MainManager* root = nullptr;
    Seat seat;
    Coins coins;
};

TEST_F(RunnerTest, EachLevelGetsOneLineWithTheGamesFigures) {
    // Made before the level is loaded, so that the runner sees the load and passes it to the seat
    // and the report.
    auto runner = Runner();
    testing::internal::CaptureStdout();
    LoadAndStart(4);
    EnumArgs<Coin> gold(Coin::Gold);
    for (int i = 0; i < 3; ++i) EventRunner::Raise(kCoinTaken, &gold);
    // Sixty steps of the fixed frame add up to the one second in the expected line.
    for (int i = 0; i < 60; ++i) runner->Step();
    Bus().InvokeEvent(EventTypes::LevelSuccess);
    Bus().InvokeEvent(EventTypes::LevelFail);  // the first result of a level stands
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "level 5: win after 1.0 s, coins 3\n");
    ASSERT_EQ(runner->results().size(), 1u);
    const LevelResult& r = runner->results()[0];
    EXPECT_EQ(r.level, 4);
    EXPECT_EQ(r.outcome, "win");
    EXPECT_NEAR(r.gameSeconds, 1.0, 1e-3);
    EXPECT_EQ(r.detail, ", coins 3");
    // The game's report saw the framework's part of the result before the line was printed.
    ASSERT_EQ(coins.seen.size(), 1u);
    EXPECT_EQ(coins.seen[0].outcome, "win");
    EXPECT_EQ(coins.seen[0].level, 4);
    EXPECT_EQ(seat.loads, 1);
    EXPECT_EQ(seat.updates, 60);
    EXPECT_EQ(runner->framesRun(), 60);

    // The next level starts the game's figures afresh.
    testing::internal::CaptureStdout();
    // No step is run this time, so the loss comes at 0.0 seconds, and the three coins from before
    // must be gone.
    LoadAndStart(5);
    Bus().InvokeEvent(EventTypes::LevelFail);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "level 6: loss after 0.0 s, coins 0\n");
    EXPECT_EQ(seat.loads, 2);
}

TEST_F(RunnerTest, TheTraceNamesAGamesKindsAndWritesItsRecords) {
    // Gives the number a name for the trace. Without this the record would show the bare number,
    // as the next kind in this test does.
    DeclareEventKind(kCoinTaken, "TestCoinTaken");
    const std::string trace = folder + "/trace.jsonl";
    HeadlessOptions o;
    o.trace = trace;
    {
        // The inner scope destroys the runner, so the trace is complete before it is read and the
        // hook is gone before the raise that follows.
        auto runner = Runner(o);
        EnumArgs<Coin> silver(Coin::Silver);
        EventRunner::Raise(kCoinTaken, &silver);
        EventRunner::Raise(EventTypes{kFirstGameEventKind + 71});  // nobody named it
        IntArgs progress(250);
        // A framework kind needs no declaration here to appear under its own name.
        EventRunner::ProgressChange(&progress);
    }
    // The hook goes with the runner: later raises are not traced.
    EventRunner::Raise(kCoinTaken);
    std::ifstream in(trace);
    std::stringstream text;
    text << in.rdbuf();
    const std::string lines = text.str();
    // An enum argument is written as its number, and Silver is 1.
    EXPECT_NE(lines.find("\"event\":\"TestCoinTaken\",\"args\":{\"value\":1}}"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\"event\":\"EventTypes(90)\",\"args\":null}"), std::string::npos) << lines;
    EXPECT_NE(lines.find("\"event\":\"ProgressChange\",\"args\":{\"value\":250}}"), std::string::npos) << lines;
    // Three raises inside the scope give three lines. A fourth would mean that the raise after it
    // was traced as well.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;
}

TEST_F(RunnerTest, AnUnwritableTraceIsReportedAndPlayGoesOn) {
    HeadlessOptions o;
    // The folders on this path do not exist, so the file cannot be opened. Construction must still
    // succeed, with the failure only logged.
    o.trace = folder + "/no/such/folder/trace.jsonl";
    auto runner = Runner(o);
    EXPECT_TRUE(log.Contains("cannot write the trace file " + o.trace));
    testing::internal::CaptureStdout();
    LoadAndStart(0);
    Bus().InvokeEvent(EventTypes::LevelSuccess);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(runner->results().size(), 1u);
}

TEST_F(RunnerTest, ALevelThatNeverEndsTimesOutAndIsLoadedAgain) {
    auto runner = Runner();
    struct Reloads {
        int n = 0;
        void On(EventArgs*) { ++n; }
    } reloads;
    // The reload request is visible on the bus as LoadSceneStart, so counting that event shows how
    // often the runner asked for the level again.
    Bus().Register(EventTypes::LoadSceneStart, EventHandler::Of(&reloads, &Reloads::On));
    testing::internal::CaptureStdout();
    LoadAndStart(0);
    // One second more than the limit, in frames: with a limit of 600 seconds and 60 frames a
    // second that is about 36,060. The loop ends at the first result, so a second timeout cannot
    // add another reload.
    const int frames = static_cast<int>((HeadlessRunner::kLevelTimeout + 1) / HeadlessRunner::kFrame);
    for (int i = 0; i < frames && runner->results().empty(); ++i) runner->Step();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(runner->results().size(), 1u);
    EXPECT_EQ(runner->results()[0].outcome, "timeout");
    EXPECT_EQ(reloads.n, 1);
    // Searching backwards from position 0 tests whether the text starts this way. The decimals are
    // left open because the time is a sum of many frames.
    EXPECT_EQ(out.rfind("level 1: timeout after 600.", 0), 0u) << out;
}

TEST_F(RunnerTest, SwitchingThePlayerOffLetsGoOnceAndStopsItsUpdates) {
    auto runner = Runner();
    runner->Step();
    runner->SetPlayerEnabled(false);
    // The repeated call must change nothing: the seat is released when the player goes from on to
    // off, not on each call.
    runner->SetPlayerEnabled(false);
    runner->Step();
    EXPECT_EQ(seat.releases, 1);
    // The second step ran while the player was off, so only the first one counts.
    EXPECT_EQ(seat.updates, 1);
    runner->SetPlayerEnabled(true);
    runner->Step();
    EXPECT_EQ(seat.updates, 2);
    // Nobody in the seat at all is fine too.
    HeadlessRunner empty(world, {}, nullptr, nullptr);
    empty.SetPlayerEnabled(false);
    testing::internal::CaptureStdout();
    LoadAndStart(0);
    Bus().InvokeEvent(EventTypes::LevelSuccess);
    empty.Step();
    // The first runner is still alive and hears the same events, so the output is searched and not
    // compared whole. The line break straight after the seconds picks out the line of the runner
    // without a report, as a report would add its coins there.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("level 1: win after 0.0 s\n"), std::string::npos);
}

// Uneven frames (a developer option): each one lasts within the range asked for, the world's
// clock advances by exactly what was run, the lengths vary, and the same seed gives the same
// lengths. By default every frame is the fixed one.
TEST_F(RunnerTest, FrameLengthsStayInTheRangeAskedFor) {
    {
        auto runner = Runner();
        for (int i = 0; i < 5; ++i) {
            runner->Step();
            EXPECT_EQ(runner->lastFrame(), HeadlessRunner::kFrame);
        }
    }
    // Each call makes a new runner on the same world, so the clock runs on between calls and has
    // to be measured as a difference around each step.
    auto lengths = [&](uint64_t seed) {
        HeadlessOptions o;
        o.frameMin = 0.016f;
        o.frameMax = 0.2f;
        o.frameSeed = seed;
        auto runner = Runner(o);
        std::vector<float> out;
        for (int i = 0; i < 200; ++i) {
            const double before = world.time().time;
            runner->Step();
            const float f = runner->lastFrame();
            EXPECT_GE(f, o.frameMin);
            EXPECT_LE(f, o.frameMax);
            // The world's clock is a double and the frame length a float, so the two are compared
            // with a small tolerance.
            EXPECT_NEAR(world.time().time - before, f, 1e-6);
            out.push_back(f);
        }
        return out;
    };
    const std::vector<float> a = lengths(7);
    const auto [lo, hi] = std::minmax_element(a.begin(), a.end());
    // The two bounds together show that the lengths vary: a constant length cannot be both below
    // 0.05 and above 0.15.
    EXPECT_LT(*lo, 0.05f) << "never a short frame";
    EXPECT_GT(*hi, 0.15f) << "never a long frame";
    // The second run starts at a later clock time, so equal lengths show that they depend on the
    // seed and not on the world's state.
    EXPECT_EQ(a, lengths(7));
    EXPECT_NE(a, lengths(8));
}

TEST_F(RunnerTest, RunEndsWithWhatStoppedIt) {
    {
        // A frame limit: the caller asked for frames, not levels.
        HeadlessOptions o;
        // With only a frame limit set, the run ends as Played although no level was finished, and
        // the summary shows zeros beside its 30 frames.
        o.frames = 30;
        auto runner = Runner(o);
        testing::internal::CaptureStdout();
        EXPECT_EQ(runner->Run(), HeadlessEnd::Played);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "summary: 0 levels played, 0 won, 0 lost, 0 timed out, 0.0 s of play, 30 frames\n");
    }
    {
        // A scene that will never load stops the run at once, naming the scene.
        HeadlessOptions o;
        // The run is asked for a level that can never start, so the failed load has to end it.
        // Fewer than 10 frames shows that it does not wait for a level timeout.
        o.levels = 1;
        auto runner = Runner(o);
        engine::SceneManager::Get().LoadScene("TestNoSuchScene", engine::LoadSceneMode::Additive);
        testing::internal::CaptureStdout();
        EXPECT_EQ(runner->Run(), HeadlessEnd::LoadFailed);
        testing::internal::GetCapturedStdout();
        EXPECT_LT(runner->framesRun(), 10);
        EXPECT_NE(runner->loadError().find("TestNoSuchScene"), std::string::npos) << runner->loadError();
    }
}

TEST_F(RunnerTest, StartGameRegistersTheFrameworkBeforeTheGame) {
    Tandrix::Runner::GameSetup game;
    game.description.name = "Test Dash";
    game.description.profileFolder = "test-dash";
    bool frameworkFirst = false;
    int calls = 0;
    game.registerTypes = [&] {
        ++calls;
        // Looked up inside the callback, because the order matters: the framework's types must
        // already be registered when the game adds its own.
        frameworkFirst = engine::TypeRegistry::Instance().Find("PoolingManager") &&
                         engine::TypeRegistry::Instance().Find("LevelManager") &&
                         engine::TypeRegistry::Instance().Find("WinPanel");
    };
    Tandrix::Runner::StartGame(game);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(frameworkFirst);
    EXPECT_EQ(Tandrix::Game().name, "Test Dash");
    EXPECT_EQ(Tandrix::Runner::RunningGame().description.name, "Test Dash");

    // A description the framework refuses starts nothing of the game.
    Tandrix::Runner::GameSetup broken = game;
    // The name changes as well, so that finding Test Dash afterwards proves that the refused setup
    // did not replace the running one.
    broken.description.name = "Broken";
    broken.description.managerScene = "";
    EXPECT_THROW(Tandrix::Runner::StartGame(broken), std::invalid_argument);
    // Still 1: the refusal comes before the game's types are registered.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Tandrix::Runner::RunningGame().description.name, "Test Dash");
    // The game description is shared by the whole process, so it is reset here to keep Test Dash
    // out of later tests.
    Tandrix::UseGame({});
}

TEST_F(RunnerTest, TheOverlayShowsTheFrameworksLinesThenEachGamesOwn) {
    // Each callback appends its own lines. The second one throws, and the overlay must put the
    // message in its place and still call the third.
    auto* hud = Tandrix::Runner::DebugHud::Create(
        true, {[](std::vector<std::string>& l) { l.push_back("coins 3"); },
               [](std::vector<std::string>&) { throw std::runtime_error("no level"); },
               [](std::vector<std::string>& l) { l.push_back("lives 2"); }});
    std::vector<std::string> lines = hud->Lines();
    // At least the frame line and the four lines compared below, which also makes it valid to step
    // back four from the end.
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines.front().rfind("frame ", 0), 0u);
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"level 1", "coins 3", "(game lines failed: no level)", "lives 2"}));
    EXPECT_NO_THROW(Frames(30));  // drawn a few times on the overlay canvas
}

}  // namespace
