/*
 * Checks the event bus: registration, dispatch order, removal, and the sweep that clears flagged
 * handlers when a level finishes or restarts. Handlers write a short text into a shared list, so a
 * test compares the exact sequence of calls with the expected one. Two routes are covered, the map
 * keyed by event kind and a separate fast channel for the stationary event. Much of the behaviour
 * follows from one rule: a dispatch works on the list as it stood at the raise, so changes made by
 * handlers show at the next raise.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/events/EventManager.h"
#include "framework/utility/IdNames.h"
#include "support/TestWorld.h"

using namespace Tandrix::Managers::Events;

namespace {

// Points at the running fixture's call list. It is global because a free function handler has no
// owner through which to reach the fixture.
std::vector<std::string>* g_calls = nullptr;

void Note(const std::string& s) {
    if (g_calls) g_calls->push_back(s);
}

// A plain (non-engine) owner: held by address.
struct Listener {
    explicit Listener(std::string i) : id(std::move(i)) {}
    std::string id;
    EventManager* bus = nullptr;
    EventHandler toRemove;
    EventHandler toAdd;

    void OnA(EventArgs*) { Note(id + ".A"); }
    void OnB(EventArgs*) { Note(id + ".B"); }
    void OnInt(IntArgs* a) { Note(id + ".Int" + std::to_string(a->value)); }
    // The cast keeps the text short: to_string on the float 7 would give "7.000000", not "7".
    void OnVector(Vector3Args* a) { Note(id + ".Vec" + std::to_string(static_cast<int>(a->x))); }
    // Changes the bus from inside a dispatch. The test must set bus and toRemove beforehand, and
    // the call is noted first so the order stays visible.
    void RemoveOther(EventArgs*) {
        Note(id + ".Remove");
        bus->Unregister(EventTypes::LevelStart, toRemove);
    }
    void AddOther(EventArgs*) {
        Note(id + ".Add");
        bus->Register(EventTypes::LevelStart, toAdd);
    }
    void Throw(EventArgs*) {
        Note(id + ".Throw");
        throw std::runtime_error("handler failed");
    }
};

// An engine owner: held weakly.
class ListeningBehaviour : public engine::Behaviour {
public:
    void OnA(EventArgs*) { Note(name + ".A"); }
};

void FreeHandler(EventArgs*) {
    Note("free");
}

class EventBusTest : public test::WorldTest {
protected:
    EventBusTest() {
        g_calls = &calls;
        // Needed before anything is registered: a bus that is not initialised refuses
        // registrations.
        bus.Initialize();
        for (auto* l : {&a, &b, &c}) l->bus = &bus;
    }
    // Runs before the members are destroyed, so the global never points at a dead list.
    ~EventBusTest() override { g_calls = nullptr; }

    // Clears the list first, so the result holds the calls of this one dispatch. When a handler
    // throws nothing is returned, and the test has to call InvokeEvent itself and read calls.
    std::vector<std::string> Raise(EventTypes t, EventArgs* args = nullptr) {
        calls.clear();
        bus.InvokeEvent(t, args);
        return calls;
    }

    std::vector<std::string> calls;
    EventManager bus;
    Listener a{"a"}, b{"b"}, c{"c"};
};

using Calls = std::vector<std::string>;

TEST_F(EventBusTest, InitializePutsTheSweepFirstAndRunsOnlyOnce) {
    // Handlers compare by value, so one built here equals the one the bus registered for itself.
    // The sweep holds the first place in both lists that end a level.
    EventHandler sweep = EventHandler::Of(&bus, &EventManager::AutoUnregister);
    ASSERT_EQ(bus.Handlers(EventTypes::LevelFinish).size(), 1u);
    ASSERT_EQ(bus.Handlers(EventTypes::LevelRestart).size(), 1u);
    EXPECT_TRUE(bus.Handlers(EventTypes::LevelFinish)[0] == sweep);
    EXPECT_TRUE(bus.Handlers(EventTypes::LevelRestart)[0] == sweep);
    EXPECT_TRUE(bus.Handlers(EventTypes::LevelStart).empty());
    EXPECT_THROW(bus.Initialize(), std::logic_error);

    EventManager fresh;
    EXPECT_THROW(fresh.Register(EventTypes::LevelStart, EventHandler::Of(&a, &Listener::OnA)),
                 std::logic_error);
    EXPECT_THROW(fresh.RegisterOnStationary(EventHandler::Of(&a, &Listener::OnA)), std::logic_error);
    // Raising is allowed before Initialize and does nothing; only registering is refused.
    EXPECT_NO_THROW(fresh.InvokeEvent(EventTypes::LevelStart));
}

TEST_F(EventBusTest, HandlersRunInRegistrationOrderWithDuplicates) {
    bus.Register(EventTypes::LevelStart, EventHandler::Of(&a, &Listener::OnA));
    bus.Register(EventTypes::LevelStart, EventHandler::Of(&b, &Listener::OnA));
    bus.Register(EventTypes::LevelStart, EventHandler::Of(&a, &Listener::OnA));
    bus.Register(EventTypes::LevelStart, EventHandler::Of(&FreeHandler));
    EXPECT_EQ(Raise(EventTypes::LevelStart), (Calls{"a.A", "b.A", "a.A", "free"}));
    EXPECT_TRUE(Raise(EventTypes::LevelFail).empty());

    // One Unregister takes the last equal registration only.
    bus.Unregister(EventTypes::LevelStart, EventHandler::Of(&a, &Listener::OnA));
    EXPECT_EQ(Raise(EventTypes::LevelStart), (Calls{"a.A", "b.A", "free"}));
    bus.Unregister(EventTypes::LevelStart, EventHandler::Of(&FreeHandler));
    EXPECT_EQ(Raise(EventTypes::LevelStart), (Calls{"a.A", "b.A"}));
    // Unknown handlers and other kinds are ignored.
    bus.Unregister(EventTypes::LevelStart, EventHandler::Of(&c, &Listener::OnA));
    bus.Unregister(EventTypes::LevelFail, EventHandler::Of(&a, &Listener::OnA));
    EXPECT_EQ(Raise(EventTypes::LevelStart), (Calls{"a.A", "b.A"}));
}

TEST_F(EventBusTest, IdentityIsOwnerPlusMethod) {
    struct Case {
        const char* what;
        EventHandler probe;
        bool removes;
    };
    const Case cases[] = {
        {"same owner, same method, built again", EventHandler::Of(&a, &Listener::OnA), true},
        {"other owner, same method", EventHandler::Of(&b, &Listener::OnA), false},
        {"same owner, other method", EventHandler::Of(&a, &Listener::OnB), false},
        {"free function", EventHandler::Of(&FreeHandler), false},
    };
    for (const Case& k : cases) {
        // A new bus for each case keeps one case's removal from affecting the next.
        EventManager local;
        local.Initialize();
        local.Register(EventTypes::LevelStart, EventHandler::Of(&a, &Listener::OnA));
        local.Unregister(EventTypes::LevelStart, k.probe);
        EXPECT_EQ(local.Handlers(EventTypes::LevelStart).empty(), k.removes) << k.what;
    }
}

TEST_F(EventBusTest, DispatchCallsTheListCurrentAtTheRaise) {
    // b removes c during the dispatch: c is still called this time, and not the next.
    b.toRemove = EventHandler::Of(&c, &Listener::OnA);
    bus.Register(EventTypes::LevelStart, EventHandler::Of(&a, &Listener::OnA));
    bus.Register(EventTypes::LevelStart, EventHandler::Of(&b, &Listener::RemoveOther));
    bus.Register(EventTypes::LevelStart, EventHandler::Of(&c, &Listener::OnA));
    EXPECT_EQ(Raise(EventTypes::LevelStart), (Calls{"a.A", "b.Remove", "c.A"}));
    EXPECT_EQ(Raise(EventTypes::LevelStart), (Calls{"a.A", "b.Remove"}));

    // A handler added during a dispatch is first called at the next raise.
    EventManager other;
    other.Initialize();
    a.bus = &other;
    a.toAdd = EventHandler::Of(&c, &Listener::OnB);
    other.Register(EventTypes::LevelStart, EventHandler::Of(&a, &Listener::AddOther));
    calls.clear();
    other.InvokeEvent(EventTypes::LevelStart);
    EXPECT_EQ(calls, (Calls{"a.Add"}));
    calls.clear();
    // AddOther runs again here and registers c.B a second time, yet c.B is called once, because
    // this dispatch's list was taken before that.
    other.InvokeEvent(EventTypes::LevelStart);
    EXPECT_EQ(calls, (Calls{"a.Add", "c.B"}));
}

TEST_F(EventBusTest, AFailingHandlerStopsItsDispatchAndTheBusGoesOn) {
    bus.Register(EventTypes::LevelFail, EventHandler::Of(&a, &Listener::OnA));
    bus.Register(EventTypes::LevelFail, EventHandler::Of(&b, &Listener::Throw));
    bus.Register(EventTypes::LevelFail, EventHandler::Of(&c, &Listener::OnA));
    calls.clear();
    // The exception reaches the caller, and c, which comes after the failing handler, is not
    // called. Registrations survive, so removing the thrower is enough for the next raise to run a
    // and c.
    EXPECT_THROW(bus.InvokeEvent(EventTypes::LevelFail), std::runtime_error);
    EXPECT_EQ(calls, (Calls{"a.A", "b.Throw"}));

    bus.Unregister(EventTypes::LevelFail, EventHandler::Of(&b, &Listener::Throw));
    EXPECT_EQ(Raise(EventTypes::LevelFail), (Calls{"a.A", "c.A"}));
}

TEST_F(EventBusTest, SweepRemovesFlaggedHandlersAfterTheirLastDispatch) {
    // The last argument is the flag: true marks a registration for the sweep, false keeps it
    // across levels.
    bus.Register(EventTypes::LevelRestart, EventHandler::Of(&a, &Listener::OnA), false);  // persistent
    bus.Register(EventTypes::LevelRestart, EventHandler::Of(&b, &Listener::OnA), true);
    bus.Register(EventTypes::LevelStart, EventHandler::Of(&b, &Listener::OnB), true);
    bus.Register(EventTypes::LevelFinish, EventHandler::Of(&c, &Listener::OnA), false);
    bus.RegisterOnStationary(EventHandler::Of(&b, &Listener::OnVector), true);
    bus.RegisterOnStationary(EventHandler::Of(&c, &Listener::OnVector), false);
    // Two flagged entries were made in the keyed map, b on LevelRestart and b on LevelStart. The
    // flagged stationary handler is recorded separately in FastEvents, and unflagged ones appear
    // in neither list.
    ASSERT_EQ(bus.AutoUnregisterEvents().size(), 2u);
    ASSERT_EQ(bus.FastEvents().size(), 1u);

    // The flagged handler was in the list when LevelRestart was raised: it still runs.
    EXPECT_EQ(Raise(EventTypes::LevelRestart), (Calls{"a.A", "b.A"}));
    EXPECT_TRUE(bus.AutoUnregisterEvents().empty());
    EXPECT_TRUE(bus.FastEvents().empty());

    EXPECT_EQ(Raise(EventTypes::LevelRestart), (Calls{"a.A"}));
    // The sweep is not limited to the kind that was raised: a restart also removed b's LevelStart
    // handler.
    EXPECT_TRUE(Raise(EventTypes::LevelStart).empty());
    EXPECT_EQ(Raise(EventTypes::LevelFinish), (Calls{"c.A"}));
    Vector3Args v(7, 0, 0);
    calls.clear();
    bus.RunOnStationary(&v);
    EXPECT_EQ(calls, (Calls{"c.Vec7"}));
}

TEST_F(EventBusTest, SweepRemovesALaterRegistrationOfAHandlerRemovedByHand) {
    // Unregister leaves the record, so the sweep takes the unflagged re-registration.
    bus.Register(EventTypes::LevelStart, EventHandler::Of(&a, &Listener::OnA), true);
    bus.Unregister(EventTypes::LevelStart, EventHandler::Of(&a, &Listener::OnA));
    EXPECT_EQ(bus.AutoUnregisterEvents().size(), 1u);
    bus.Register(EventTypes::LevelStart, EventHandler::Of(&a, &Listener::OnA), false);
    // The sweep removes by equality, so the record left from the first registration matches the
    // second one although that was made without the flag.
    bus.InvokeEvent(EventTypes::LevelFinish);
    EXPECT_TRUE(Raise(EventTypes::LevelStart).empty());
}

TEST_F(EventBusTest, TypedHandlersSkipNullAndOtherRecords) {
    // OnInt takes IntArgs, so it is skipped when the record is null or of another type. Handlers
    // that take plain EventArgs do run with null, as the other tests here rely on.
    bus.Register(EventTypes::ProgressChange, EventHandler::Of(&a, &Listener::OnInt));
    IntArgs three(3);
    BoolArgs yes(true);
    EXPECT_EQ(Raise(EventTypes::ProgressChange, &three), (Calls{"a.Int3"}));
    EXPECT_TRUE(Raise(EventTypes::ProgressChange, &yes).empty());
    EXPECT_TRUE(Raise(EventTypes::ProgressChange, nullptr).empty());
}

TEST_F(EventBusTest, HandlersOfDestroyedObjectsAreSkipped) {
    auto* alive = Make("alive")->AddComponent<ListeningBehaviour>();
    auto* gone = Make("gone")->AddComponent<ListeningBehaviour>();
    alive->name = "alive";
    gone->name = "gone";
    bus.Register(EventTypes::LevelSuccess, EventHandler::Of(gone, &ListeningBehaviour::OnA));
    bus.Register(EventTypes::LevelSuccess, EventHandler::Of(alive, &ListeningBehaviour::OnA));
    EXPECT_EQ(Raise(EventTypes::LevelSuccess), (Calls{"gone.A", "alive.A"}));

    // Built while the object still exists, since the pointer may not be used to make a handler
    // after the destruction below.
    EventHandler stale = EventHandler::Of(gone, &ListeningBehaviour::OnA);
    engine::DestroyImmediate(&gone->sceneObject());
    EXPECT_FALSE(stale.alive());
    EXPECT_EQ(Raise(EventTypes::LevelSuccess), (Calls{"alive.A"}));
    // The next list built drops the dead entry.
    bus.Register(EventTypes::LevelSuccess, EventHandler::Of(&a, &Listener::OnA));
    // Two remain, alive and a: the registration rebuilt the list without the destroyed owner's
    // entry. Until then the dispatch merely skipped it.
    EXPECT_EQ(bus.Handlers(EventTypes::LevelSuccess).size(), 2u);
}

TEST_F(EventBusTest, FastChannelIsSeparateFromTheKeyedMap) {
    // Shares its name with the fast channel but lives in the keyed map, so RunOnStationary does
    // not reach it.
    bus.Register(EventTypes::OnStationary, EventHandler::Of(&a, &Listener::OnVector));  // never called
    Vector3Args v(2, 0, 0);
    calls.clear();
    bus.RunOnStationary(&v);  // empty channel: nothing
    EXPECT_TRUE(calls.empty());

    bus.RegisterOnStationary(EventHandler::Of(&b, &Listener::OnVector), true);
    bus.RegisterOnStationary(EventHandler::Of(&c, &Listener::OnVector), true);
    bus.RunOnStationary(&v);
    EXPECT_EQ(calls, (Calls{"b.Vec2", "c.Vec2"}));

    // Removing c takes c's record, not the first one.
    bus.UnregisterOnStationary(EventHandler::Of(&c, &Listener::OnVector));
    // FastEvents mirrors the flagged handlers only, so removing c must drop exactly its record. If
    // b's were dropped instead, the sweep would later miss b.
    ASSERT_EQ(bus.FastEvents().size(), 1u);
    EXPECT_TRUE(bus.FastEvents()[0].callback == EventHandler::Of(&b, &Listener::OnVector));
    calls.clear();
    bus.RunOnStationary(&v);
    EXPECT_EQ(calls, (Calls{"b.Vec2"}));
    bus.UnregisterOnStationary(EventHandler::Of(&b, &Listener::OnVector));
    bus.UnregisterOnStationary(EventHandler::Of(&b, &Listener::OnVector));  // empty: ignored
    EXPECT_TRUE(bus.StationaryHandlers().empty());
    EXPECT_TRUE(bus.FastEvents().empty());
}

TEST_F(EventBusTest, AGamesKindsAreDispatchedAndSweptLikeTheFrameworksOwn) {
    // A kind far past the framework's: the bus grows for it.
    constexpr EventTypes kPickedUp{kFirstGameEventKind + 40};
    DeclareEventKind(kPickedUp, "TestPickedUp");
    DeclareEventKind(kPickedUp, "TestPickedUp");  // start-up running twice changes nothing
    EXPECT_STREQ(EventTypeName(kPickedUp), "TestPickedUp");
    EXPECT_EQ(EventKinds().ValueOf("TestPickedUp"), static_cast<int32_t>(kPickedUp));

    EXPECT_TRUE(Raise(kPickedUp).empty());  // nobody listens yet
    bus.Register(kPickedUp, EventHandler::Of(&a, &Listener::OnA), true);
    bus.Register(kPickedUp, EventHandler::Of(&b, &Listener::OnA));
    EXPECT_EQ(Raise(kPickedUp), (Calls{"a.A", "b.A"}));
    // a was registered with the flag on a game's kind, and a framework event sweeps it; b, without
    // the flag, stays.
    bus.InvokeEvent(EventTypes::LevelFinish);
    EXPECT_EQ(Raise(kPickedUp), (Calls{"b.A"}));
    // An undeclared number is a kind too; only its name is missing.
    constexpr EventTypes kUnnamed{kFirstGameEventKind + 41};
    bus.Register(kUnnamed, EventHandler::Of(&c, &Listener::OnA));
    EXPECT_EQ(Raise(kUnnamed), (Calls{"c.A"}));
    // The fallback text carries the number. 60 is kFirstGameEventKind + 41, so the first game kind
    // is 19, and this literal must change if that constant does.
    EXPECT_STREQ(EventTypeName(kUnnamed), "EventTypes(60)");
}

TEST_F(EventBusTest, KindNumbersAndNamesAreChecked) {
    // These are the nearest values outside the valid range, which runs from 0 to kEventKindLimit -
    // 1.
    for (int32_t bad : {-1, kEventKindLimit}) {
        SCOPED_TRACE(bad);
        auto bogus = static_cast<EventTypes>(bad);
        EXPECT_THROW(bus.InvokeEvent(bogus), std::out_of_range);
        EXPECT_THROW(bus.Register(bogus, EventHandler::Of(&a, &Listener::OnA)), std::out_of_range);
        EXPECT_THROW(DeclareEventKind(bogus, "Bogus"), std::out_of_range);
    }
    EXPECT_STREQ(EventTypeName(EventTypes::OnRestartClick), "OnRestartClick");
    // A game's kind may not take a framework number or name, nor be unnamed.
    try {
        DeclareEventKind(EventTypes::LevelStart, "TestGameStart");
        FAIL() << "a taken number must be refused";
    } catch (const std::logic_error& e) {
        // The message must name the current holder of the number, so the text is checked as well
        // as the exception type.
        EXPECT_NE(std::string(e.what()).find("already \"LevelStart\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(DeclareEventKind(EventTypes{kFirstGameEventKind + 50}, "LevelFail"), std::logic_error);
    EXPECT_THROW(DeclareEventKind(EventTypes{kFirstGameEventKind + 50}, ""), std::invalid_argument);
    // Both refused declarations used this number, and neither may leave a partial entry behind.
    EXPECT_FALSE(EventKinds().Has(kFirstGameEventKind + 50));
}

TEST(Vector3ArgsTest, RefillResetAndCache) {
    Vector3Args v(engine::Vector3(1, 2, 3));
    EXPECT_EQ(v.ToVector(), engine::Vector3(1, 2, 3));
    v.FromVector(engine::Vector3(4, 5, 6));
    EXPECT_EQ(v.x, 4);
    EXPECT_EQ(v.z, 6);
    // ToVector was called earlier with other values, so a stale cached vector would show up here.
    v.Reset();
    EXPECT_EQ(v.ToVector(), engine::Vector3::zero());
}

}  // namespace
