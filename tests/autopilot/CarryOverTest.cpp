// Nothing of a finished level may survive into the next one: a level reached by winning the one
// before it holds the same world as the same level loaded by a fresh process, and plays the same.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "PlayFixture.h"
#include "support/OwnedWorld.h"
#include "engine/timers/TimerSystem.h"
#include "engine/tween/TweenManager.h"
#include "framework/events/EventManager.h"
#include "framework/utility/IdNames.h"
#include "framework/events/EventTypes.h"
#include "framework/managers/MainManager.h"
#include "framework/utility/Delayer.h"

namespace autopilot_test {
namespace {

using Census = std::map<std::string, int>;

constexpr std::string_view kPoolFolder = "PoolingManager/Pool/";

std::string PathOf(const engine::SceneObject& o) {
    std::string path = o.name;
    for (const engine::Transform* p = o.transform().parent(); p; p = p->parent())
        path = p->sceneObject().name + "/" + path;
    return path;
}

// Everything that lives in the runtime, counted by kind: objects by scene, path and activity;
// bus handlers by event kind; routines and delayed calls by owner; tweens, delays and timers.
Census Take(test::OwnedWorld& world) {
    Census c;
    for (const auto& scene : world.scenes())
        scene->ForEachObject([&](engine::SceneObject* o) {
            if (o->destroyRequested()) return;
            const std::string path = PathOf(*o);
            // Spare copies waiting in a pool are capacity, grown on demand, not a level's state.
            if (!o->activeInHierarchy() && path.starts_with(kPoolFolder)) return;
            ++c["object " + scene->name() + ":" + path + (o->activeInHierarchy() ? "" : " (inactive)")];
        });
    using namespace Tandrix::Managers::Events;
    if (auto* root = Tandrix::Managers::MainManager::Existing())
        if (EventManager* bus = root->EventManager()) {
            // Every declared kind, the framework's and the arena's.
            for (const auto& [name, k] : EventKinds().Entries())
                if (int n = static_cast<int>(bus->Handlers(static_cast<EventTypes>(k)).size()))
                    c["handler " + name] = n;
            c["handler (level-scoped records)"] = static_cast<int>(bus->AutoUnregisterEvents().size());
            c["handler (stationary)"] = static_cast<int>(bus->StationaryHandlers().size());
        }
    auto owner = [](const engine::Behaviour* b) { return b ? PathOf(b->sceneObject()) : std::string("(gone)"); };
    world.ForEachLiveRoutine([&](const engine::Behaviour* b) { ++c["routine of " + owner(b)]; });
    world.ForEachPendingInvoke(
        [&](const engine::Behaviour* b, const std::string& m) { ++c["invoke " + owner(b) + "." + m]; });
    c["tweens"] = engine::TweenManager::Current().activeCount();
    c["delays"] = Tandrix::Utility::Delayer::pendingCount();
    c["timer streams"] = world.GetSystem<engine::TimerSystem>().liveCount();
    return c;
}

std::string Differences(const Census& fresh, const Census& after) {
    std::ostringstream out;
    for (const auto& [k, n] : fresh)
        if (auto it = after.find(k); it == after.end() || it->second != n)
            out << "  " << k << ": fresh " << n << ", after a level " << (it == after.end() ? 0 : it->second) << "\n";
    for (const auto& [k, n] : after)
        if (!fresh.contains(k)) out << "  " << k << ": fresh 0, after a level " << n << "\n";
    return out.str();
}

constexpr double kSettle = 3.0;  // past the iris and the loader's unload

// Steps until the given level has started and the load has settled, then counts.
Census CensusOfLevel(Play& play, int level) {
    EXPECT_TRUE(play.StepUntil(
        [&] {
            PlayerMovement* p = play.Player();
            return p && play.session->results().size() == static_cast<size_t>(level) && p->started;
        },
        400.0))
        << "level " << level + 1 << " never started";
    const double until = play.world->time().time + kSettle;
    play.StepUntil([&] { return play.world->time().time >= until; }, kSettle + 1);
    return Take(*play.world);
}

TEST(LongCarryOver, TheNextLevelHoldsWhatAFreshLoadHolds) {
    Census fresh, after;
    {
        Play play(1, 3);
        play.session->SetAutopilotEnabled(false);
        fresh = CensusOfLevel(play, 0);
    }
    {
        Play play(0, 3);
        // Win the first level (the autopilot plays it), then stand still in the second, as above.
        ASSERT_TRUE(play.StepUntil([&] { return !play.session->results().empty(); }, 300.0));
        ASSERT_EQ(play.session->results().front().outcome, "win");
        play.session->SetAutopilotEnabled(false);
        after = CensusOfLevel(play, 1);
    }
    EXPECT_EQ(Differences(fresh, after), "");
}

}  // namespace
}  // namespace autopilot_test

namespace autopilot_test {
namespace {

// The autopilot plays the second level about as it does when that level is the first of the
// process. (Before the fix a character met bridge steps through a stale physics pair and a level
// took four times as long after another one.) Bullet's own history still differs a little, so
// "about": the same outcome and a duration within a fifth.
TEST(LongCarryOver, ALevelPlaysTheSameAfterAnother) {
    for (uint64_t seed : {1u, 3u}) {
        app::LevelResult fresh, after;
        {
            Play play(1, seed);
            play.PlayOne();
            ASSERT_EQ(play.session->results().size(), 1u);
            fresh = play.session->results().front();
        }
        {
            Play play(0, seed);
            ASSERT_TRUE(play.StepUntil([&] { return play.session->results().size() == 2; }, 700.0));
            after = play.session->results()[1];
        }
        ASSERT_EQ(after.level, fresh.level);
        EXPECT_EQ(after.outcome, fresh.outcome) << "seed " << seed;
        EXPECT_NEAR(after.gameSeconds, fresh.gameSeconds, 0.2 * fresh.gameSeconds + 1.0) << "seed " << seed;
    }
}

}  // namespace
}  // namespace autopilot_test
