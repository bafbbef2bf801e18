// Whole shipped levels played headless. These take seconds each, so they carry the "Long" prefix
// (CTest label "long").
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "PlayFixture.h"
#include "app/Game.h"
#include "arena/CastleController.h"
#include "engine/core/Log.h"

namespace autopilot_test {
namespace {

constexpr int kShippedLevels = 8;
constexpr double kTenMinutes = 600.0;

class LongShippedLevel : public ::testing::TestWithParam<int> {};

// Each level, with the autopilot in the player's seat, comes to a real end: a win or a loss in
// under ten minutes of game time, nothing logged as an error, and the player never walked into the
// water on its own (a fall while already knocked down is the knock's doing, not the steering's).
TEST_P(LongShippedLevel, AutopilotPlaysItToAWinOrALoss) {
    const int level = GetParam();
    engine::LogCapture log;
    Play play(level, 1);
    int walkedIntoWater = 0;
    bool wasDown = false;
    double upAgainAt = -100;
    play.PlayOne([&] {
        PlayerMovement* p = play.Player();
        if (!p) return;
        const double now = play.world->time().time;
        if (!p->down && wasDown) upAgainAt = now;
        // A knock-down (lava throws far) can land the character in the water and stand it up
        // there before the floor ray notices: a fall soon after getting up is the knock's doing.
        if (p->down && !wasDown && now - upAgainAt > 2.0 && OverWater(p->transform().position())) {
            ++walkedIntoWater;
            const engine::Vector3 at = p->transform().position();
            ADD_FAILURE() << "into the water at " << at.x << ", " << at.z << " after " << now << " s, goal "
                          << app::Autopilot::GoalName(play.session->autopilot().goal());
        }
        wasDown = p->down;
    });

    ASSERT_EQ(play.session->results().size(), 1u) << "the level did not end";
    const app::LevelResult& r = play.session->results().front();
    EXPECT_EQ(r.level, level) << "played the wrong level";
    EXPECT_TRUE(r.outcome == "win" || r.outcome == "loss") << r.outcome;
    EXPECT_LT(r.gameSeconds, kTenMinutes);
    EXPECT_GT(r.bricksLaid[0], 0) << "the autopilot laid no brick on any bridge";
    EXPECT_EQ(walkedIntoWater, 0);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

INSTANTIATE_TEST_SUITE_P(Long, LongShippedLevel, ::testing::Range(0, kShippedLevels),
                         [](const ::testing::TestParamInfo<int>& level) {
                             return "Level0" + std::to_string(level.param + 1);
                         });

// With nobody in the player's seat the computer team builds its way over and brings the player's
// castle down.
TEST(LongComputerTeamsAlone, ThePlayersCastleFalls) {
    engine::LogCapture log;
    Play play(0, 1);
    play.session->SetAutopilotEnabled(false);
    CastleController* own = nullptr;
    play.PlayOne([&] {
        if (own) return;
        for (CastleController* c : play.world->FindObjectsOfType<CastleController>())
            if (c->castleType == UnitType::Player) own = c;
    });
    ASSERT_EQ(play.session->results().size(), 1u);
    const app::LevelResult& r = play.session->results().front();
    EXPECT_EQ(r.outcome, "loss");
    EXPECT_LT(r.gameSeconds, kTenMinutes);
    EXPECT_EQ(r.bricksLaid[0], 0) << "the player's character stood still";
    EXPECT_GT(r.bricksLaid[1], 0);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->done);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The executable's own path, two levels long, twice with one seed: the same trace, event by event.
// A third run with another seed shows the trace depends on it (so the comparison is not vacuous).
TEST(LongAutopilotTrace, SameSeedSameTrace) {
    TempFolder dir;
    auto run = [&](const std::string& name, uint64_t seed) {
        app::Options o;
        o.headless = true;
        o.levels = 2;
        o.seed = seed;
        o.profile = (dir.path / (name + "-profile")).string();
        o.trace = (dir.path / (name + ".jsonl")).string();
        EXPECT_EQ(app::RunGame(o), 0);
        return ReadAll(o.trace);
    };
    const std::string a = run("a", 5);
    const std::string b = run("b", 5);
    const std::string c = run("c", 6);
    ASSERT_NE(a.find("\"event\":\"LevelSuccess\""), std::string::npos) << "the autopilot won nothing";
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
}  // namespace autopilot_test
