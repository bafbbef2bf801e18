// Coin Dash's rules on its shipped content and the framework's pack: coins collected by rolling
// over them fly to the counter and are credited; enough of them win; a mine or the clock loses;
// the ball's motion stays inside the walls; the scripted player keeps clear of mines; the command
// line refuses what it cannot use.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/content/Content.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "engine/ui/FloatingJoystick.h"
#include "framework/GameDescription.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "games/coin-dash/CoinDash.h"
#include "games/coin-dash/CoinLevel.h"
#include "games/coin-dash/Pickups.h"
#include "games/coin-dash/Pilot.h"
#include "games/coin-dash/Roller.h"
#include "menus/FailPanel.h"
#include "menus/GamePanel.h"
#include "menus/MenuManager.h"
#include "menus/WinPanel.h"
#include "services/audio/AudioManager.h"
#include "support/OwnedWorld.h"
#include "support/TempProfile.h"

namespace {

using coindash::CoinLevel;
using coindash::Roller;
using namespace Tandrix::Managers;
using namespace Tandrix::Managers::Events;

// Every simulated run in these tests advances in equal steps of a sixtieth of a second, so
// RunSeconds(3.0f, kFrame) takes about 180 frames and gives the same result however fast the
// machine is.
constexpr float kFrame = 1.0f / 60.0f;

// The shipped game: its content over the framework's pack, a fresh profile, the manager scene
// booted and the given level (1-based) loaded, waiting for its first touch.
struct Game : test::TempProfile {
    engine::LogCapture log;
    // Held by pointer because the world may only be built in the constructor's body, after the
    // game, profile folder, content root and types are set, and because the destructor has to drop
    // it at a chosen moment.
    std::unique_ptr<test::OwnedWorld> world;

    // The order matters: the game description, profile folder and content paths are global
    // settings, and they are in place before the world exists and the manager scene loads from
    // them. The base class has already made the temporary folder by the time this body runs.
    explicit Game(int level) {
        Tandrix::UseGame(coindash::Description());
        engine::Profile::SetFolder(folder);
        engine::Content::SetRoot(BRICK_SOURCE_DIR "/games/coin-dash/content");
        engine::Content::SetPacks({BRICK_SOURCE_DIR "/framework/content"});
        coindash::RegisterTypes();
        world = std::make_unique<test::OwnedWorld>();
        // A fixed seed makes whatever the world draws at random come out the same in each run.
        world->random().InitState(7);
        // The stored number counts from zero while the tests count from one, so Game(3) stores 2.
        // It is written before the manager scene loads, so that the boot finds it.
        engine::Prefs::SetInt("Level", level - 1);
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
    }
    // The world goes first, while the content packs and the profile folder are still there for
    // anything that runs during its teardown. The packs are then cleared because they are global
    // and would carry over into the next test.
    ~Game() {
        world.reset();
        engine::Content::SetPacks({});
    }
    // Searched afresh on each call because a restart replaces the level object. A pointer kept
    // from before a reload must not be used to reach the level.
    CoinLevel* Level() const { return world->FindObjectOfType<CoinLevel>(); }
    // Waits until a level exists and the loader scene has gone. The first condition alone could
    // hold while loading is still under way. Returns false if both have not come true within the
    // limit, so callers assert on it.
    bool LoadLevel() {
        return world->RunUntil([&] { return Level() && !world->FindScene("LevelLoaderScene"); }, 10, kFrame);
    }
    // Starts play the way the first touch does.
    void Start() {
        // The event is raised directly instead of simulating a touch, and one frame then runs so
        // that the level can react before a test looks at its state.
        Vector3Args hold;
        EventRunner::HoldStart(&hold);
        world->RunFrames(1, kFrame);
    }
    // Puts the ball down on a point of the floor; the rules see it on the next frame.
    void PlaceBall(engine::Vector3 p) {
        Roller* r = Level()->player.get();
        // Only x and z come from the given point. The ball keeps its own height, since the points
        // passed in are the homes of coins and mines, which may lie at another one.
        r->transform().SetPosition({p.x, r->transform().position().y, p.z});
        world->RunFrames(1, kFrame);
    }
    // A key that was never written reads as -1, which keeps it apart from a stored 0, the value of
    // the first level and of an empty purse.
    int Stored(const char* key) const { return engine::Prefs::GetInt(key, -1); }
};

// Plays level 1 to the end by setting the ball on one coin after another. All eight coins are
// needed there, so the seventh pickup must leave the level open and the eighth must close it.
TEST(CoinDashRules, CoinsFlyToTheCounterAndEnoughOfThemWinTheLevel) {
    Game g(1);
    ASSERT_TRUE(g.LoadLevel());
    CoinLevel* level = g.Level();
    ASSERT_NE(level, nullptr);
    // Asserted, not just expected: the 7, the 7/8 of the bar and the final 8 further down all rest
    // on this count.
    ASSERT_EQ(level->coins().size(), 8u);
    EXPECT_EQ(level->state(), CoinLevel::State::Waiting);
    g.Start();
    ASSERT_EQ(level->state(), CoinLevel::State::Playing);

    auto* audio = MainManager::Existing()->AudioManager().As<AudioManager>();
    ASSERT_NE(audio, nullptr);
    // The count so far is the base line, so that only sounds played from here on are compared with
    // the number of pickups.
    const int sounds = audio->PlayCount(coindash::kCoinSound);
    // Starts at a value that no progress report should give, so a bar that was never updated
    // cannot pass for one that was.
    int progress = -1;
    auto* bus = EventRunner::Bus();
    // Listens on the event bus and keeps the latest progress and the number of wins. The handlers
    // hold the address of this local object, so they have to be unregistered before it goes out of
    // scope.
    struct Watch {
        int* progress;
        int wins = 0;
        void Progress(IntArgs* a) { *progress = a->value; }
        void Won(EventArgs*) { ++wins; }
    } watch{&progress};
    bus->Register(EventTypes::ProgressChange, EventHandler::Of(&watch, &Watch::Progress));
    bus->Register(EventTypes::LevelSuccess, EventHandler::Of(&watch, &Watch::Won));

    // All but one: no win yet, the bar follows, each pickup is heard once.
    for (size_t i = 0; i + 1 < level->coins().size(); ++i) g.PlaceBall(level->coins()[i]->home());
    EXPECT_EQ(level->collected(), 7);
    // Progress is counted in thousandths with whole-number division: 7 * 1000 / 8 is 875, and a
    // full bar is 1000.
    EXPECT_EQ(progress, 7 * 1000 / 8);
    EXPECT_EQ(watch.wins, 0);
    EXPECT_EQ(audio->PlayCount(coindash::kCoinSound) - sounds, 7);
    // The latest coins are still in the air, in view while the level is played.
    auto* menus = MainManager::Existing()->MenuManager().As<MenuManager>();
    engine::Transform* flying = menus ? menus->FlyingCurrencyParent() : nullptr;
    ASSERT_NE(flying, nullptr);
    int inView = 0;
    // Adds one for each icon that is active together with all its parents. Icons under a hidden
    // panel therefore count as zero, even if they are switched on themselves.
    for (int i = 0; i < flying->childCount(); ++i) inView += flying->GetChild(i)->sceneObject().activeInHierarchy();
    EXPECT_GT(inView, 0) << "coin icons fly where the player sees them";
    // Rolling over a collected coin's place again brings nothing.
    g.PlaceBall(level->coins()[0]->home());
    EXPECT_EQ(level->collected(), 7);

    g.PlaceBall(level->coins().back()->home());
    EXPECT_EQ(level->state(), CoinLevel::State::Won);
    EXPECT_EQ(watch.wins, 1);
    EXPECT_EQ(progress, 1000);
    EXPECT_FALSE(level->player->playing()) << "the ball stops at the result";
    EXPECT_EQ(g.Stored("Level"), 1) << "the progression moved on";

    // The icons land within their second of flight; the counter then holds coins and bonus.
    g.world->RunSeconds(3.0f, kFrame);
    // Each of the eight coins is worth one, and the level's bonus comes on top. The total is read
    // from the stored preferences, so it also shows that the credit was saved.
    EXPECT_EQ(g.Stored("Currency0"), 8 + level->winBonus);
    auto* win = g.world->FindObjectOfType<WinPanel>();
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->sceneObject().activeInHierarchy()) << "the success panel shows";
    EXPECT_TRUE(g.log.errors().empty()) << g.log.errors().front();
    // A handler built again from the same object and method stands for the registered one, so
    // there is no need to keep the first.
    bus->Unregister(EventTypes::ProgressChange, EventHandler::Of(&watch, &Watch::Progress));
    bus->Unregister(EventTypes::LevelSuccess, EventHandler::Of(&watch, &Watch::Won));
}

// Only about two frames pass after the pickups, so both icons are still flying when the game
// quits. Their coins must reach the stored amount anyway, and without a bonus, since the level was
// not won.
TEST(CoinDashRules, CoinsStillInTheAirAreCreditedWhenTheGameQuits) {
    Game g(1);
    ASSERT_TRUE(g.LoadLevel());
    g.Start();
    CoinLevel* level = g.Level();
    g.PlaceBall(level->coins()[0]->home());
    g.PlaceBall(level->coins()[1]->home());
    ASSERT_EQ(level->collected(), 2);
    g.world->Quit();
    EXPECT_EQ(g.Stored("Currency0"), 2);
}

// Runs both ways of losing through the same checks: the state, the unchanged progression, and a
// restart that brings a new level object in its waiting state with no coins collected.
TEST(CoinDashRules, AMineOrTheClockLosesAndTheRestartPlaysTheSameLevel) {
    struct Case {
        const char* what;
        int level;
        bool onMine;  // else the clock runs out
    } cases[] = {{"mine", 3, true}, {"clock", 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built inside the loop, so each case has its own profile and world and nothing from the
        // first loss reaches the second.
        Game g(c.level);
        ASSERT_TRUE(g.LoadLevel());
        g.Start();
        CoinLevel* level = g.Level();
        ASSERT_NE(level, nullptr);
        if (c.onMine) {
            ASSERT_FALSE(level->mines().empty());
            g.PlaceBall(level->mines()[0]->home());
        } else {
            ASSERT_GT(level->timeLimit, 0.0f);
            ASSERT_TRUE(level->clockBar) << "a level with a clock shows it";
            // The width at the start of play is the measure for the later check. With one second
            // left the bar should be full / timeLimit wide: for a limit of 40 s, a fortieth of
            // this.
            const float full = level->clockBar->localScale().x;
            g.world->RunSeconds(level->timeLimit - 1.0f, kFrame);
            EXPECT_EQ(level->state(), CoinLevel::State::Playing) << "not before the limit";
            // The tolerance of 0.05 s is three frames, room for the frame that Start already ran
            // and for rounding in the summed steps.
            EXPECT_NEAR(level->secondsLeft(), 1.0f, 0.05f);
            EXPECT_NEAR(level->clockBar->localScale().x, full / level->timeLimit, 0.05f) << "the bar runs down";
            // Runs 0.1 s past the limit, so that small errors in the added frame times cannot
            // leave the clock just short of zero.
            g.world->RunSeconds(1.1f, kFrame);
        }
        EXPECT_EQ(level->state(), CoinLevel::State::Lost);
        EXPECT_EQ(g.Stored("Level"), c.level - 1) << "a loss does not advance";

        auto* fail = g.world->FindObjectOfType<FailPanel>(true);
        ASSERT_NE(fail, nullptr);
        // The restart button does not have to accept input the moment the level is lost, so the
        // test waits for it as a player would before calling its handler.
        ASSERT_TRUE(g.world->RunUntil([&] { return fail->restartButton->IsInteractable(); }, 5, kFrame));
        fail->HandleRestartButton();
        // The old pointer is only compared here, never followed, because the level it pointed to
        // may be destroyed during the reload. Without the comparison the old level could end the
        // wait too early.
        ASSERT_TRUE(g.world->RunUntil(
            [&] { return g.Level() && g.Level() != level && !g.world->FindScene("LevelLoaderScene"); }, 10, kFrame));
        EXPECT_EQ(g.Level()->collected(), 0);
        EXPECT_EQ(g.Level()->state(), CoinLevel::State::Waiting);
        EXPECT_EQ(g.Stored("Level"), c.level - 1);
    }
}

// Builds the rules by hand with three coins and a goal of five. The goal must drop to three, or
// the level could never be won, and exactly one error must name both numbers.
TEST(CoinDashRules, AGoalBeyondTheLevelsCoinsIsReportedAndPlayedToWhatIsThere) {
    test::TempProfile profile;
    engine::LogCapture log;
    test::OwnedWorld world;
    auto* rules = world.CreateObject("Rules")->AddComponent<CoinLevel>();
    rules->player = world.CreateObject("Ball")->AddComponent<Roller>();
    for (int i = 0; i < 3; ++i) world.CreateObject("Coin")->AddComponent<coindash::Coin>();
    rules->coinsToWin = 5;
    rules->OnSceneLoadComplete();
    EXPECT_EQ(rules->coinsToWin, 3);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("coinsToWin is 5 but the level holds 3 coins"), std::string::npos)
        << log.errors()[0];
}

TEST(CoinDashMotion, TheBallFollowsTheStickAndStopsAtTheWalls) {
    Roller r;
    r.maxSpeed = 6.0f;
    r.acceleration = 12.0f;
    r.radius = 0.5f;
    // The walls act on the ball's edge, so its centre stays within the half extent less the
    // radius: 4.5 in x and 3.5 in z.
    r.halfExtent = {5.0f, 4.0f};
    using V3 = engine::Vector3;
    // The stick's y drives the world's z. At the east wall 4.4 + 0.6 would be 5.0, so x is held at
    // 4.5 and the speed drops to zero; at the south wall -3.45 - 0.6 is held at -3.5. Without the
    // stick, -2 loses 1.2 and becomes -0.8.
    struct Case {
        const char* what;
        V3 position, velocity;
        engine::Vector2 stick;
        float dt;
        V3 wantPosition, wantVelocity;
    } cases[] = {
        // 12 units/s² for 0.1 s: 1.2 units/s, moving 0.12 units.
        {"speeds up gradually", {0, 0, 0}, {0, 0, 0}, {1, 0}, 0.1f, {0.12f, 0, 0}, {1.2f, 0, 0}},
        {"never past the top speed", {0, 0, 0}, {6, 0, 0}, {1, 0}, 0.1f, {0.6f, 0, 0}, {6, 0, 0}},
        {"a long stick reads as full", {0, 0, 0}, {0, 0, 0}, {0, 3}, 0.1f, {0, 0, 0.12f}, {0, 0, 1.2f}},
        {"slows down without the stick", {0, 0, 0}, {0, 0, -2}, {0, 0}, 0.1f, {0, 0, -0.08f}, {0, 0, -0.8f}},
        {"the east wall stops the edge", {4.4f, 0, 1}, {6, 0, 0}, {1, 0}, 0.1f, {4.5f, 0, 1}, {0, 0, 0}},
        {"the south wall too", {1, 0, -3.45f}, {0, 0, -6}, {0, -1}, 0.1f, {1, 0, -3.5f}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Roller::Motion next = r.Step({c.position, c.velocity}, c.stick, c.dt);
        EXPECT_NEAR(next.position.x, c.wantPosition.x, 1e-4f);
        EXPECT_NEAR(next.position.z, c.wantPosition.z, 1e-4f);
        EXPECT_NEAR(next.velocity.x, c.wantVelocity.x, 1e-4f);
        EXPECT_NEAR(next.velocity.z, c.wantVelocity.z, 1e-4f);
        EXPECT_LE(next.velocity.magnitude(), r.maxSpeed + 1e-4f);
    }
}

// The mine stands exactly on the line from the ball to the target, then is moved away. The same
// call must first turn aside and then go straight.
TEST(CoinDashPilot, SteersAroundAMineInTheWayAndStraightWithoutOne) {
    test::TempProfile profile;
    test::OwnedWorld world;
    auto* rules = world.CreateObject("Rules")->AddComponent<CoinLevel>();
    rules->player = world.CreateObject("Ball")->AddComponent<Roller>();
    // Matches the one coin made below, so the goal does not have to be lowered when the scene is
    // complete.
    rules->coinsToWin = 1;
    auto* mineObject = world.CreateObject("Mine");
    auto* mine = mineObject->AddComponent<coindash::Mine>();
    mineObject->transform().SetPosition({0, 0, 3});
    world.CreateObject("Coin")->AddComponent<coindash::Coin>();
    rules->OnSceneLoadComplete();
    mine->Start();

    // The target is passed in as a point, so the steering here does not depend on where the Coin
    // object itself stands.
    const engine::Vector3 from{0, 0, 0}, coin{0, 0, 8};
    engine::Vector2 steer = coindash::Pilot::Steer(from, coin, *rules, 0.5f);
    EXPECT_NEAR(steer.magnitude(), 1.0f, 1e-4f);
    // Either side will do, hence the absolute value. In a stick of length one, 0.3 sideways is a
    // turn of about 17 degrees.
    EXPECT_GT(std::fabs(steer.x), 0.3f) << "turns aside from the mine straight ahead";

    mineObject->transform().SetPosition({20, 0, 3});  // far away
    steer = coindash::Pilot::Steer(from, coin, *rules, 0.5f);
    EXPECT_NEAR(steer.x, 0.0f, 1e-4f);
    EXPECT_NEAR(steer.y, 1.0f, 1e-4f);
}

// Each refusal is compared with its whole message, since that is what the user gets to read. A
// number with trailing letters such as 2x is refused, not cut to 2, and an empty value after the
// equals sign counts as none.
TEST(CoinDashCommandLine, RefusesWhatItCannotUse) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // "" : accepted
    } cases[] = {
        {{"--headless", "--levels", "3", "--seed=9"}, ""},
        {{"--levels", "0"}, "--levels takes a whole number from 1 to 1000, not \"0\""},
        {{"--levels", "2x"}, "--levels takes a whole number from 1 to 1000, not \"2x\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--start-level", "0"}, "--start-level takes a whole number from 1 to 100000, not \"0\""},
        {{"--profile="}, "--profile needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--fly"}, "unknown option \"--fly\""},
    };
    for (const Case& c : cases) {
        coindash::ParseResult r = coindash::ParseArgs(c.args);
        EXPECT_EQ(r.error, c.error) << c.args.front();
        // Options are present exactly when the error is empty, so callers may test either one.
        EXPECT_EQ(r.options.has_value(), std::string(c.error).empty()) << c.args.front();
    }
    // The table only shows that this line is accepted. Parsing it again checks the values, given
    // once as a separate argument and once after an equals sign.
    coindash::ParseResult ok = coindash::ParseArgs({"--headless", "--levels", "3", "--seed=9"});
    ASSERT_TRUE(ok.options);
    EXPECT_TRUE(ok.options->headless);
    EXPECT_EQ(ok.options->levels, 3);
    EXPECT_EQ(ok.options->seed, 9u);
}

}  // namespace
