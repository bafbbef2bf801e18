/*
 * Checks the pass that initialises the loaded behaviours after a scene load, in ascending priority
 * and including inactive ones. Staged behaviours append their object's name to a shared list and
 * can fail, destroy another object or register an event handler when their turn comes. The last
 * test joins the pass with the event bus, where running it inside a dispatch decides which
 * handlers are called.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/events/EventManager.h"
#include "framework/utility/QXMonoBehaviour.h"
#include "support/TestWorld.h"

using Tandrix::Utility::QXMonoBehaviour;
using namespace Tandrix::Managers::Events;

namespace {

std::vector<std::string>* g_order = nullptr;

class Staged : public QXMonoBehaviour {
public:
    bool fail = false;
    engine::SceneObject* destroyOnInit = nullptr;
    EventManager* bus = nullptr;
    bool flagged = false;
    int loadedCalls = 0;

    void OnSceneLoadComplete() override {
        // Noted before the failure, so a behaviour that throws still appears in the order.
        if (g_order) g_order->push_back(sceneObject().name);
        if (fail) throw std::runtime_error("set-up failed");
        if (destroyOnInit) engine::DestroyImmediate(destroyOnInit);
        if (bus)
            bus->Register(EventTypes::LevelLoaded, EventHandler::Of(this, &Staged::OnLevelLoaded), flagged);
    }
    void OnLevelLoaded(EventArgs*) { ++loadedCalls; }
};

// Runs the pass from inside a LevelLoaded dispatch, as the level progression does.
struct PassRunner {
    void OnLevelLoaded(EventArgs*) { QXMonoBehaviour::Initialize(); }
};

class InitializationPassTest : public test::WorldTest {
protected:
    InitializationPassTest() { g_order = &order; }
    // The log switch and SceneMonos are static and outlive a test; without this reset they would
    // carry over into the next one.
    ~InitializationPassTest() override {
        g_order = nullptr;
        QXMonoBehaviour::setLog(false);
        QXMonoBehaviour::SceneMonos.clear();
    }
    Staged* Add(const std::string& name, int priority, engine::SceneObject* parent = nullptr) {
        engine::SceneObject* o = Make(name);
        // The parent is set before the component is added, so under an inactive parent the
        // behaviour is not awoken even briefly.
        if (parent) o->transform().SetParent(&parent->transform());
        auto* s = o->AddComponent<Staged>();
        s->priorityLevel = priority;
        return s;
    }
    std::vector<std::string> order;
};

TEST_F(InitializationPassTest, AscendingPriorityIncludingInactiveObjects) {
    Add("five", 5);
    engine::SceneObject* hidden = Make("hidden");
    hidden->SetActive(false);
    Staged* neverAwake = Add("minusOne", -1, hidden);  // under an inactive parent
    Add("two", 2)->sceneObject().SetActive(false);

    QXMonoBehaviour::Initialize();
    // Priorities -1, 2 and 5 decide the order, not the order of creation, and being inactive
    // excludes nothing.
    EXPECT_EQ(order, (std::vector<std::string>{"minusOne", "two", "five"}));
    EXPECT_FALSE(neverAwake->awoken());
    ASSERT_EQ(QXMonoBehaviour::SceneMonos.size(), 3u);
    EXPECT_EQ(QXMonoBehaviour::SceneMonos[0].get(), neverAwake);

    // Behaviours that stay loaded are initialised again at every pass.
    order.clear();
    QXMonoBehaviour::Initialize();
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(InitializationPassTest, TraceLineOnlyWhenLoggingIsOn) {
    Add("Camera", 3);
    QXMonoBehaviour::Initialize();
    EXPECT_FALSE(log.Contains("Initializing :... "));

    QXMonoBehaviour::setLog(true);
    QXMonoBehaviour::Initialize();
    ASSERT_EQ(log.Count("Initializing :... "), 1);
    const std::string& line = log.lines().back();
    EXPECT_NE(line.find("Camera"), std::string::npos) << line;
    // "-Priority:3" is 11 characters long, so this compares the very end of the line.
    EXPECT_EQ(line.substr(line.size() - 11), "-Priority:3") << line;
}

TEST_F(InitializationPassTest, FailureStopsThePass) {
    Add("first", 0);
    Add("broken", 1)->fail = true;
    Add("after", 2);
    EXPECT_THROW(QXMonoBehaviour::Initialize(), std::runtime_error);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "broken"}));
}

TEST_F(InitializationPassTest, ABehaviourDestroyedByAnEarlierSetUpIsSkipped) {
    // Priority 9 puts the victim after the killer at 1, so it is destroyed while still waiting for
    // its turn.
    Staged* victim = Add("victim", 9);
    Add("killer", 1)->destroyOnInit = &victim->sceneObject();
    QXMonoBehaviour::Initialize();
    EXPECT_EQ(order, (std::vector<std::string>{"killer"}));
}

TEST_F(InitializationPassTest, HandlersRegisteredDuringTheLoadedDispatchMissIt) {
    EventManager bus;
    bus.Initialize();
    PassRunner runner;
    bus.Register(EventTypes::LevelLoaded, EventHandler::Of(&runner, &PassRunner::OnLevelLoaded));
    Staged* persistent = Add("persistent", 0);
    persistent->bus = &bus;
    Staged* levelScoped = Add("levelScoped", 1);
    levelScoped->bus = &bus;
    levelScoped->flagged = true;

    // The runner starts the pass during this dispatch, so both behaviours register too late to be
    // called by it.
    bus.InvokeEvent(EventTypes::LevelLoaded);
    EXPECT_EQ(persistent->loadedCalls, 0);
    EXPECT_EQ(levelScoped->loadedCalls, 0);

    // The level ends: the sweep takes the flagged registration before the next load.
    persistent->bus = nullptr;
    levelScoped->bus = nullptr;
    bus.InvokeEvent(EventTypes::LevelFinish);
    bus.InvokeEvent(EventTypes::LevelLoaded);
    EXPECT_EQ(persistent->loadedCalls, 1);
    EXPECT_EQ(levelScoped->loadedCalls, 0);
}

}  // namespace
