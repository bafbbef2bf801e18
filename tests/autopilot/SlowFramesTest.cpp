// The first level played on slow, uneven frames, as the browser build runs on a busy machine:
// long frames move the character far in one go, so it can land right on a brick between two
// physics steps, or jump back and forth over the point it walks to. The autopilot must still win
// in about the time fixed frames take, give up no leg, and never stand on one spot for long while
// it is out collecting. Whole levels: "Long" prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "PlayFixture.h"
#include "app/Autopilot.h"
#include "engine/core/Log.h"

namespace autopilot_test {
namespace {

struct SlowCase {
    uint64_t seed;
    float minMs, maxMs;
};

void PrintTo(const SlowCase& c, std::ostream* os) {
    *os << "seed " << c.seed << ", frames of " << c.minMs << "-" << c.maxMs << " ms";
}

class LongSlowFrames : public ::testing::TestWithParam<SlowCase> {};

// On fixed frames the level is won in about 32 s of game time.
constexpr double kWinWithin = 60.0;
// Collecting means running from brick to brick: standing this long is the fault.
constexpr double kLongestStand = 3.0;

TEST_P(LongSlowFrames, FirstLevelIsWonWithoutStandingStillWhileCollecting) {
    const SlowCase c = GetParam();
    engine::LogCapture log;
    Play play(0, c.seed, "", {c.minMs, c.maxMs});
    const app::Autopilot& pilot = play.session->autopilot();
    double standingSince = -1, longestStand = 0;
    engine::Vector3 stoodAt;
    play.PlayOne([&] {
        PlayerMovement* p = play.Player();
        const double now = play.world->time().time;
        if (!p || p->down || pilot.goal() != app::Autopilot::Goal::Collect) {
            standingSince = -1;
            return;
        }
        const engine::Vector3 at = p->transform().position();
        if (standingSince < 0 || engine::Vector3::Distance(at, stoodAt) > 0.01f) {
            standingSince = now;
            stoodAt = at;
        }
        longestStand = std::max(longestStand, now - standingSince);
    });

    ASSERT_EQ(play.session->results().size(), 1u) << "the level did not end";
    const app::LevelResult& r = play.session->results().front();
    EXPECT_EQ(r.outcome, "win");
    EXPECT_LT(r.gameSeconds, kWinWithin);
    EXPECT_GT(r.bricksLaid[0], 0) << "the autopilot laid no brick";
    // Nothing stands in the way on this level: a leg given up means it ran past its point.
    EXPECT_EQ(pilot.replans(), 0) << "gave up a leg";
    EXPECT_LT(longestStand, kLongestStand) << "stood still while collecting, at " << stoodAt.x << ", " << stoodAt.z;
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

INSTANTIATE_TEST_SUITE_P(Long, LongSlowFrames,
                         ::testing::Values(SlowCase{1, 16, 200}, SlowCase{2, 16, 200}, SlowCase{3, 16, 200},
                                           SlowCase{6, 16, 200}, SlowCase{4, 50, 130}, SlowCase{5, 50, 130}, SlowCase{1, 250, 250},
                                           SlowCase{2, 250, 250}, SlowCase{3, 250, 250}, SlowCase{4, 250, 250},
                                           SlowCase{5, 250, 250}, SlowCase{8, 250, 250}),
                         [](const ::testing::TestParamInfo<SlowCase>& c) {
                             return "Seed" + std::to_string(c.param.seed) + "Frames" +
                                    std::to_string(static_cast<int>(c.param.minMs)) + "To" +
                                    std::to_string(static_cast<int>(c.param.maxMs)) + "ms";
                         });

}  // namespace
}  // namespace autopilot_test
