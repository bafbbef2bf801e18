// Nothing of a finished level may survive into the next one: a level reached by winning the one
// before it holds the same world as the same level loaded by a fresh process, and plays the same.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "PlayFixture.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/core/World.h"
#include "engine/timers/TimerSystem.h"
#include "engine/tween/TweenManager.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventTypes.h"
#include "framework/managers/MainManager.h"
#include "framework/utility/Delayer.h"

namespace autopilot_test {
namespace {

using Census = std::map<std::string, int>;

std::string PathOf(const engine::SceneObject& o) {
    std::string path = o.name;
    for (const engine::Transform* p = o.transform().parent(); p; p = p->parent())
        path = p->sceneObject().name + "/" + path;
    return path;
}

// Everything that lives in the runtime, counted by kind: objects by scene, path and activity;
// bus handlers by event kind; routines and delayed calls by owner; tweens, delays and timers.
Census Take(engine::World& world) {
    Census c;
    for (const auto& scene : world.scenes())
        scene->ForEachObject([&](engine::SceneObject* o) {
            if (o->destroyRequested()) return;
            ++c["object " + scene->name() + ":" + PathOf(*o) + (o->activeInHierarchy() ? "" : " (inactive)")];
        });
    using namespace Tandrix::Managers::Events;
    if (auto* root = Tandrix::Managers::MainManager::Existing())
        if (EventManager* bus = root->EventManager()) {
            for (int k = 0; k < kEventTypeCount; ++k)
                if (int n = static_cast<int>(bus->Handlers(static_cast<EventTypes>(k)).size()))
                    c[std::string("handler ") + EventTypeName(static_cast<EventTypes>(k))] = n;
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
        for (int i = 0; i < 400; ++i) {
            play.session->Step();
            if (i % 20 == 0) {
                PlayerMovement* p = play.Player();
                auto* j = p ? p->joystick.get() : nullptr;
                printf("t %.2f player %p started %d run %d joy %.2f %.2f held %d\n", play.world->time().time, (void*)p, p ? p->started : -1, p ? p->run : -1,
                       j ? j->Horizontal() : 9.f, j ? j->Vertical() : 9.f, j ? j->isHeld() : -1);
            }
        }
        after = CensusOfLevel(play, 1);
    }
    EXPECT_EQ(Differences(fresh, after), "");
}

}  // namespace
}  // namespace autopilot_test
