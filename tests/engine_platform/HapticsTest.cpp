/*
 * Checks that haptic pulses are counted by kind and passed on to a replaceable backend, that
 * switching haptics off stops both, and that a throwing backend costs the caller no more than a
 * log line. Backends here mostly capture locals by reference, so they are valid only while the
 * test body runs.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "PlatformFixture.h"
#include "engine/platform/Haptics.h"

namespace {

using engine::HapticPulse;
using engine::Haptics;
using test::PlatformTest;

TEST_F(PlatformTest, PulsesAreCountedPerKindAndReachTheBackend) {
    auto& h = Haptics::Get();
    std::vector<HapticPulse> played;
    h.SetBackend([&](HapticPulse p) { played.push_back(p); });

    h.Light();
    h.Medium();
    h.Medium();
    h.Heavy();
    h.Success();
    h.Failure();
    // Play with a kind counts the same as the named call: Light reaches 2 and the total is 2 + 2 +
    // 1 + 1 + 1 = 7.
    h.Play(HapticPulse::Light);
    struct Case {
        HapticPulse kind;
        int64_t count;
    };
    for (Case c : {Case{HapticPulse::Light, 2}, Case{HapticPulse::Medium, 2}, Case{HapticPulse::Heavy, 1},
                   Case{HapticPulse::Success, 1}, Case{HapticPulse::Failure, 1}})
        EXPECT_EQ(h.count(c.kind), c.count) << static_cast<int>(c.kind);
    EXPECT_EQ(h.total(), 7);
    EXPECT_EQ(played, (std::vector<HapticPulse>{HapticPulse::Light, HapticPulse::Medium, HapticPulse::Medium,
                                                HapticPulse::Heavy, HapticPulse::Success,
                                                HapticPulse::Failure, HapticPulse::Light}));
    h.ResetCounts();
    EXPECT_EQ(h.total(), 0);
}

TEST_F(PlatformTest, DisabledHapticsPlayNothing) {
    auto& h = Haptics::Get();
    int backendCalls = 0;
    h.SetBackend([&](HapticPulse) { ++backendCalls; });
    h.SetEnabled(false);
    h.Heavy();
    h.Success();
    EXPECT_EQ(h.total(), 0);
    EXPECT_EQ(backendCalls, 0);
    h.SetEnabled(true);
    h.Heavy();
    // One, not two: the pulse requested while disabled was dropped, not saved up for later.
    EXPECT_EQ(h.count(HapticPulse::Heavy), 1);
    EXPECT_EQ(backendCalls, 1);
}

TEST_F(PlatformTest, FailingBackendDoesNotStopTheCaller) {
    auto& h = Haptics::Get();
    h.SetBackend([](HapticPulse) { throw std::runtime_error("rumble device gone"); });
    EXPECT_NO_THROW(h.Failure());
    // The pulse counts even though the backend threw while playing it.
    EXPECT_EQ(h.count(HapticPulse::Failure), 1);
    EXPECT_EQ(log.Count("rumble device gone"), 1);
}

}  // namespace
