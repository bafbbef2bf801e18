/*
 * Drives the pooling service through a whole level cycle. A test fills the table with entries,
 * starts the manager on the fixture's bus, takes copies by id, then returns them by deactivation,
 * by an explicit call or by a level event. What the tests watch is the state left behind: the
 * queue of each id, the spares of each entry, the pool parent's children and the list of copies
 * that were moved away. An entry counts both by its index, which decides the id its start-up
 * copies serve, and by its name, which growth looks up. One test uses the queue type on its own,
 * without the manager.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "support/OwnedWorld.h"
#include "framework/events/EventManager.h"
#include "framework/utility/IdNames.h"
#include "services/PoolElement.h"
#include "services/PoolQueue.h"
#include "services/PoolingManager.h"
#include "services/ScriptablePooling.h"

using namespace Tandrix::Managers;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

namespace {

constexpr const char* kBrick = "templates/pool/BrickPlayer.template.json";
// Tests that need a working effect use this template, because it carries a ParticleSystem; the
// brick does not, and is refused as an effect.
constexpr const char* kPoof = "templates/pool/PoofFX.template.json";
constexpr const char* kDrop = "templates/economy/CurrencyDropElement.template.json";

// Compares each component with a tolerance, since a world position worked out through parent
// transforms may carry float rounding.
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class PoolingTest : public test::ServicesTest {
protected:
    PoolingTest() {
        world.CreateScene("ManagerScene");
        SceneObject* root = Make("PoolingManager");
        pool = root->AddComponent<PoolingManager>();
        container = Make("PoolParent");
        // Off the origin on purpose: a world position mistaken for a local one, or the other way
        // round, is then wrong by 10 in x.
        container->transform().SetPosition({10, 0, 0});
        pool->poolParent = &container->transform();
        pool->poolingData = table.get();
    }

    // A null path leaves objectPrefab unset, which the broken-entry test needs. The order of calls
    // matters as much as the name, because the entry's index is the id that its start-up copies
    // serve.
    void Add(const char* templatePath, const std::string& name, int count, bool goBack) {
        PoolObject e;
        e.objectPrefab = templatePath ? engine::AssetDatabase::Get().LoadTemplate(templatePath) : nullptr;
        e.poolName = name;
        e.objectCount = count;
        e.goBackOnDisable = goBack;
        table->poolObjects.push_back(e);
    }
    // Entries in PoolID order up to and including `last`, each a brick with `count` copies.
    void AddBricksUpTo(PoolID last, int count, bool goBack) {
        // The index doubles as the id, so name and place agree in each entry. With `last` at
        // WinFX, which is 6, this adds seven entries, 0 to 6.
        for (int i = 0; i <= static_cast<int>(last); ++i)
            Add(kBrick, std::string(PoolIdName(static_cast<PoolID>(i))), count, goBack);
    }
    // Call it after the table is filled: the idle copies and spares are made from the entries
    // during this call.
    void Start() { pool->Initialize(&bus); }

    // Returns a snapshot of the direct children, inactive ones included, in sibling order. It
    // stays usable after a copy is moved elsewhere, so tests can compare later takes with
    // copies[0], copies[1] and so on.
    std::vector<SceneObject*> Children() const {
        std::vector<SceneObject*> out;
        for (engine::Transform* t : container->transform().children()) out.push_back(&t->sceneObject());
        return out;
    }

    // The fixture owns the table and hands the manager a plain pointer. The initialiser here has
    // run before the constructor body passes that pointer on.
    std::unique_ptr<ScriptablePooling> table = std::make_unique<ScriptablePooling>();
    PoolingManager* pool = nullptr;
    SceneObject* container = nullptr;
};

TEST_F(PoolingTest, StartUpMakesIdleCopiesUnderThePoolParentInTableOrder) {
    Add(kBrick, "Currency", 2, true);
    Add(kBrick, "CurrencyDropElement", 0, true);
    Add(kPoof, "CurrencyText", 1, false);
    Start();

    ASSERT_EQ(pool->objectPools.size(), 3u);
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 2u);
    EXPECT_EQ(pool->QueuedCount(PoolID::CurrencyDropElement), 0u);
    EXPECT_EQ(pool->QueuedCount(PoolID::CurrencyText), 1u);
    std::vector<SceneObject*> copies = Children();
    ASSERT_EQ(copies.size(), 3u);
    // Entry 1 asks for no copies, so the three children are two from entry 0 followed by one from
    // entry 2.
    const PoolID ids[] = {PoolID::Currency, PoolID::Currency, PoolID::CurrencyText};
    const bool back[] = {true, true, false};
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(copies[i]->activeSelf());
        PoolElement* e = copies[i]->GetComponent<PoolElement>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->PoolId(), ids[i]);
        EXPECT_EQ(e->goBackOnDisable, back[i]);
    }
    // Each start-up copy is queued exactly once, even though it was deactivated.
    EXPECT_TRUE(pool->objectPools[PoolID::Currency].Contains(copies[0]));
    EXPECT_TRUE(pool->parentsChangedPoolObjects.empty());
    // After the bus's own sweep, permanently.
    const Events::EventHandler reset = Events::EventHandler::Of(pool, &PoolingManager::ResetPool);
    for (auto kind : {Events::EventTypes::LevelRestart, Events::EventTypes::LevelFinish}) {
        // Two handlers per event, the bus's own and the pool's, and the pool's has to be the last
        // so that copies are collected after the sweep.
        ASSERT_EQ(bus.Handlers(kind).size(), 2u);
        EXPECT_TRUE(bus.Handlers(kind).back() == reset);
    }
    // An empty list means that the reset is not marked for automatic removal, so it still answers
    // the next level's events.
    EXPECT_TRUE(bus.AutoUnregisterEvents().empty());
}

TEST_F(PoolingTest, TakesAreFirstInFirstOutAndPlacedAsAsked) {
    Add(kBrick, "Currency", 3, true);
    Start();
    std::vector<SceneObject*> copies = Children();

    SceneObject* a = pool->GetGameObjectById(PoolID::Currency, Vector3{1, 2, 3}, Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(a, copies[0]);
    EXPECT_TRUE(a->activeInHierarchy());
    ExpectNear(a->transform().position(), {1, 2, 3});
    EXPECT_NEAR(Quaternion::Angle(a->transform().rotation(), Quaternion::Euler(0, 90, 0)), 0, 0.01f);

    SceneObject* b =
        pool->GetGameObjectById(PoolID::Currency, Vector3{0, 0, 0}, Quaternion::identity(), Vector3{2, 2, 2});
    EXPECT_EQ(b, copies[1]);
    ExpectNear(b->transform().localScale(), {2, 2, 2});

    a->SetActive(false);  // returns behind copy 2
    // With copies 0 and 1 taken, the queue held only copy 2. The return of copy 0 made it [2, 0],
    // so this take gives copy 2 and the next one gives copy 0.
    EXPECT_EQ(pool->GetGameObjectById(PoolID::Currency), copies[2]);
    // This overload takes its placement from a transform, here the pool parent, which is why the
    // copy ends up at (10, 0, 0).
    SceneObject* again = pool->GetGameObjectById(PoolID::Currency, container->transform());
    EXPECT_EQ(again, a);
    ExpectNear(again->transform().position(), {10, 0, 0});
}

TEST_F(PoolingTest, AnEmptyQueueGrowsByACopyThatJoinsOnItsFirstReturn) {
    // A count of 0 is a valid entry: it starts with nothing idle, and its template is used once a
    // copy is asked for.
    Add(kBrick, "Currency", 0, true);
    Start();
    EXPECT_TRUE(Children().empty());

    SceneObject* made = pool->GetGameObjectById(PoolID::Currency, Vector3{4, 5, 6});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transform().parent(), &container->transform());
    ExpectNear(made->transform().position(), {4, 5, 6});
    EXPECT_TRUE(made->activeInHierarchy());
    EXPECT_EQ(made->GetComponent<PoolElement>()->PoolId(), PoolID::Currency);
    // A new copy must stay out of the queue while it is in use, or the next take would hand out
    // the same object twice.
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 0u);
    // Being put under the pool parent on creation must not be recorded as a move away from it.
    EXPECT_TRUE(pool->parentsChangedPoolObjects.empty());

    made->SetActive(false);
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 1u);
    EXPECT_EQ(pool->GetGameObjectById(PoolID::Currency), made);
}

// A queue that runs dry hands out a spare made at start-up, woken only when taken and then the
// same as a copy made on the spot (the one after the spares are used up); a reset makes the
// used spares again.
TEST_F(PoolingTest, ADryQueueHandsOutSparesThatWakeWhenTakenLikeFreshCopies) {
    constexpr size_t kSpares = PoolingManager::kSparesPerCopy;
    Add(kBrick, "Currency", 1, true);
    Start();
    ASSERT_EQ(Children().size(), 1u) << "spares are not idle copies under the pool parent";
    EXPECT_EQ(pool->SpareCount(0), kSpares);
    // The table has one entry, so index 5 is past its end; the answer is zero, not an error.
    EXPECT_EQ(pool->SpareCount(5), 0u);
    int spareBehaviours = 0;
    // Spares hang below the manager's own object instead of the pool parent. The search includes
    // inactive objects and also finds the manager itself, which is left out because it is awake
    // already.
    for (engine::Behaviour* b : pool->sceneObject().GetComponentsInChildren<engine::Behaviour>(true))
        if (b != pool) {
            ++spareBehaviours;
            EXPECT_FALSE(b->awoken()) << b->ToString() << " of a spare woke before it was taken";
        }
    // Keeps the loop above honest: had it found no behaviours, its checks would have passed
    // without testing anything.
    EXPECT_GT(spareBehaviours, 0);

    // Empties the queue, so the takes that follow have to fall back on the spares.
    SceneObject* queued = pool->GetGameObjectById(PoolID::Currency);
    ASSERT_EQ(queued, Children().at(0));
    Vector3 spareScale{};
    // Every spare, then one made on the spot.
    for (size_t taken = 0; taken <= kSpares; ++taken) {
        // The loop runs kSpares + 1 times; only the last round finds no spare left and gets a copy
        // made on the spot.
        const bool spare = taken < kSpares;
        SCOPED_TRACE(spare ? "spare " + std::to_string(taken) : std::string("fresh"));
        EXPECT_EQ(pool->SpareCount(0), kSpares - taken);
        SceneObject* made = pool->GetGameObjectById(PoolID::Currency, Vector3{4, 5, 6}, Quaternion::Euler(0, 90, 0));
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, queued);
        EXPECT_EQ(made->name, queued->name);
        EXPECT_EQ(made->transform().parent(), &container->transform());
        ExpectNear(made->transform().position(), {4, 5, 6});
        EXPECT_NEAR(Quaternion::Angle(made->transform().rotation(), Quaternion::Euler(0, 90, 0)), 0, 0.01f);
        // The first spare sets the scale that the later ones, and the fresh copy in the last
        // round, have to match.
        if (taken == 0)
            spareScale = made->transform().localScale();
        else
            ExpectNear(made->transform().localScale(), spareScale);
        EXPECT_TRUE(made->activeInHierarchy());
        for (engine::Behaviour* b : made->GetComponentsInChildren<engine::Behaviour>(true))
            EXPECT_TRUE(b->awoken()) << b->ToString();
        EXPECT_EQ(made->GetComponent<PoolElement>()->PoolId(), PoolID::Currency);
        EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 0u);
        EXPECT_TRUE(pool->parentsChangedPoolObjects.empty());
        EXPECT_EQ(pool->SpareCount(0), spare ? kSpares - taken - 1 : 0u);
    }
    Frames(2);
    pool->ResetPool(nullptr);
    EXPECT_EQ(pool->SpareCount(0), kSpares);
    // The copies that come back are the one queued at start-up, the kSpares spares and the one
    // made on the spot. With kSpares at 3 that would be 1 + 3 + 1 = 5.
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), kSpares + 2);
}

// Pooled copies (queued and spare) own their material copies from the start: the first colour
// change finds them instead of copying.
TEST_F(PoolingTest, PooledCopiesOwnTheirMaterialsFromTheStart) {
    Add(kBrick, "Currency", 1, true);
    Start();
    // The order of the two rounds matters: the first take uses up the only queued copy, so the
    // second has to reach for a spare.
    for (const char* kind : {"queued", "spare"}) {
        SCOPED_TRACE(kind);
        SceneObject* copy = pool->GetGameObjectById(PoolID::Currency);
        auto* r = copy->GetComponentInChildren<engine::Renderer>(true);
        ASSERT_NE(r, nullptr);
        // Read through sharedMaterial() first, because material() makes an instance when there is
        // none and would hide a copy that did not yet own its material.
        engine::Material* own = r->sharedMaterial();
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own->name.find("(Instance)"), std::string::npos) << own->name;
        EXPECT_EQ(r->material(), own);
    }
}

TEST_F(PoolingTest, GrowingFindsItsEntryByNameAndAnUnservedIdIsAClearError) {
    // A game's own ids, numbered past every other: entry 0 is named for kSplash, so taking kSplash
    // grows from it; kSpark and Currency name no entry.
    constexpr PoolID kSplash{40}, kSpark{41};
    // Declared ids outlast this test, so their names start with "Test"; the check of the shipped
    // table skips ids by that prefix.
    DeclarePoolId(kSplash, "TestSplash");
    DeclarePoolId(kSpark, "TestSpark");
    // Content reads ids by name: a game's names are readable as soon as they are declared.
    ASSERT_NE(engine::EnumInfoOf<PoolID>().ValueOf("TestSplash"), nullptr);
    EXPECT_EQ(*engine::EnumInfoOf<PoolID>().ValueOf("TestSplash"), 40);
    EXPECT_NE(engine::EnumInfoOf<PoolID>().ValueOf("BricklEnemy2"), nullptr);  // the arena's, as spelled
    Add(kPoof, "TestSplash", 0, true);
    Start();
    SceneObject* fx = pool->GetGameObjectById(kSplash);
    EXPECT_NE(fx->GetComponent<engine::ParticleSystem>(), nullptr);
    EXPECT_EQ(fx->GetComponent<PoolElement>()->PoolId(), kSplash);

    // Three ways to miss. Currency has value 0 and an entry does sit at index 0, but growth goes
    // by name and that entry is called TestSplash. TestSpark is declared without an entry. 42 was
    // never declared, so the message can show only its number.
    struct Case {
        PoolID id;
        const char* named;
    } cases[] = {{PoolID::Currency, "Currency (0)"}, {kSpark, "TestSpark (41)"}, {static_cast<PoolID>(42), "PoolID(42)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        try {
            pool->GetGameObjectById(c.id);
            // Reached only when the take did not throw; otherwise control has already jumped to
            // the handler.
            ADD_FAILURE() << "no error";
        } catch (const PoolError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
    // The single child is the effect taken before the loop.
    EXPECT_EQ(Children().size(), 1u);  // a failed take makes nothing
}

TEST_F(PoolingTest, AMovedCopyStaysWhereItWasReturnedUntilTheLevelEnds) {
    Add(kBrick, "Currency", 1, true);
    Start();
    SceneObject* holder = Make("Backpack");
    holder->transform().SetPosition({0, 5, 0});

    SceneObject* c = pool->GetGameObjectById(PoolID::Currency);
    c->transform().SetParent(&holder->transform());
    // Deactivation queues the copy without moving it, so a queued copy can sit anywhere in the
    // scene and not just under the pool parent.
    c->SetActive(false);
    EXPECT_EQ(c->transform().parent(), &holder->transform());
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 1u);
    ASSERT_EQ(pool->parentsChangedPoolObjects.size(), 1u);

    // Handed out again under the object it was left under, at the requested world placement.
    EXPECT_EQ(pool->GetGameObjectById(PoolID::Currency, Vector3{1, 1, 1}), c);
    EXPECT_EQ(c->transform().parent(), &holder->transform());
    ExpectNear(c->transform().position(), {1, 1, 1});
    // No parent at all also counts as having left; moving back adds nothing.
    c->transform().SetParent(nullptr);
    c->transform().SetParent(&container->transform());
    // The same copy is now listed twice, once for going to the holder and once for having no
    // parent. The list records departures, not distinct copies, so the reset has to cope with
    // repeats.
    EXPECT_EQ(pool->parentsChangedPoolObjects.size(), 2u);
    c->transform().SetParent(&holder->transform());

    // Each round ends by taking the copy and moving it out again, so the second event starts from
    // the same situation as the first.
    for (auto kind : {Events::EventTypes::LevelFinish, Events::EventTypes::LevelRestart}) {
        SCOPED_TRACE(static_cast<int>(kind));
        bus.InvokeEvent(kind);
        EXPECT_EQ(c->transform().parent(), &container->transform());
        // The local position changes instead: under a parent at (10, 0, 0), world (1, 1, 1)
        // becomes local (-9, 1, 1).
        ExpectNear(c->transform().position(), {1, 1, 1});  // world placement kept
        EXPECT_FALSE(c->activeSelf());
        EXPECT_TRUE(pool->parentsChangedPoolObjects.empty());
        c = pool->GetGameObjectById(PoolID::Currency, Vector3{1, 1, 1});
        c->transform().SetParent(&holder->transform());
    }
}

TEST_F(PoolingTest, ResetDeactivatesActiveCopiesOnlyAndQueuesOnlyReturningOnes) {
    Add(kBrick, "Currency", 3, true);
    Add(kBrick, "CurrencyDropElement", 1, false);
    Start();
    SceneObject* active = pool->GetGameObjectById(PoolID::Currency);
    SceneObject* keeper = pool->GetGameObjectById(PoolID::CurrencyDropElement);
    ASSERT_EQ(pool->QueuedCount(PoolID::Currency), 2u);

    pool->ResetPool(nullptr);
    EXPECT_FALSE(active->activeSelf());
    EXPECT_FALSE(keeper->activeSelf());
    // The two idle copies were not queued a second time; the active one came back once.
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 3u);
    // This entry has goBackOnDisable off, so the reset switches its copy off but does not make it
    // available again.
    EXPECT_EQ(pool->QueuedCount(PoolID::CurrencyDropElement), 0u);
    std::vector<SceneObject*> handed;
    for (int i = 0; i < 3; ++i) handed.push_back(pool->GetGameObjectById(PoolID::Currency));
    // Sorting puts equal pointers side by side, where std::unique can find them. It returns the
    // end only if the three takes gave three different copies, so one that was queued twice would
    // show here.
    std::sort(handed.begin(), handed.end());
    EXPECT_EQ(std::unique(handed.begin(), handed.end()), handed.end());
}

TEST_F(PoolingTest, CopiesThatDoNotReturnThemselvesGoBackOnlyThroughTheExplicitCalls) {
    Add(kBrick, "Currency", 2, false);
    Start();
    SceneObject* holder = Make("Holder");
    SceneObject* a = pool->GetGameObjectById(PoolID::Currency);
    SceneObject* b = pool->GetGameObjectById(PoolID::Currency);
    a->SetActive(false);
    // With goBackOnDisable off, deactivating a copy does not touch the queue; the two calls below
    // have to do it.
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 0u);

    // By object: under the pool parent, queued, left as it is (inactive here).
    a->transform().SetParent(&holder->transform());
    pool->GoBackToPool(a);
    EXPECT_EQ(a->transform().parent(), &container->transform());
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 1u);
    // By id and object: deactivated and queued, parent kept.
    b->transform().SetParent(&holder->transform());
    pool->GoBackToPool(PoolID::Currency, b);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(b->transform().parent(), &holder->transform());
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 2u);
    // The explicit returns keep the order too: a went back before b, so it comes out first.
    EXPECT_EQ(pool->GetGameObjectById(PoolID::Currency), a);
    EXPECT_EQ(pool->GetGameObjectById(PoolID::Currency), b);
}

TEST_F(PoolingTest, ReturnsThatCannotBeServedAreClearErrors) {
    Add(kBrick, "Currency", 1, true);
    Start();
    SceneObject* stray = Make("Stray");
    PoolElement* e = stray->AddComponent<PoolElement>();
    // The table serves index 0 alone, so WinFX has no queue here. The element is well formed; it
    // is its id that cannot be served.
    e->Initialize(false, PoolID::WinFX);
    EXPECT_THROW(pool->GoBackToPool(e), PoolError);
    EXPECT_THROW(pool->GoBackToPool(PoolID::WinFX, stray), PoolError);
    // Fails for another reason than the calls around it: the object has no PoolElement, so nothing
    // tells which id it belongs to.
    EXPECT_THROW(pool->GoBackToPool(Make("NoElement")), PoolError);
    try {
        pool->GoBackToPool(stray);
        ADD_FAILURE() << "no error";
    } catch (const PoolError& err) {
        EXPECT_NE(std::string(err.what()).find("WinFX (6)"), std::string::npos) << err.what();
    }
    // The stray object began without a parent. Finding it under the pool parent would mean that a
    // return moved it before checking its id.
    EXPECT_EQ(stray->transform().parent(), nullptr);  // a refused return moves nothing
}

TEST_F(PoolingTest, ACopyDeactivatedWhileQuittingIsNotQueued) {
    Add(kBrick, "Currency", 1, true);
    Start();
    SceneObject* c = pool->GetGameObjectById(PoolID::Currency);
    world.Quit();
    // The flag has to be set before the deactivation below. That same call would normally queue
    // the copy, as this entry has goBackOnDisable on.
    EXPECT_TRUE(c->GetComponent<PoolElement>()->isApplicationQuitting);
    c->SetActive(false);
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 0u);
}

TEST_F(PoolingTest, ACopyDestroyedWhileQueuedIsSkippedByTheNextTake) {
    Add(kBrick, "Currency", 2, true);
    Start();
    SceneObject* level = Make("LevelObject");
    SceneObject* a = pool->GetGameObjectById(PoolID::Currency);
    a->transform().SetParent(&level->transform());
    a->SetActive(false);  // queued behind the idle copy, under the level object
    // The queue was [idle, a], so this take leaves a as its only entry, just before a is destroyed
    // along with the level object.
    SceneObject* idle = pool->GetGameObjectById(PoolID::Currency);
    engine::DestroyImmediate(level);
    Frames(1);

    // Nothing but the destroyed copy is queued, so the take has to pass over it and find a live
    // one elsewhere.
    SceneObject* next = pool->GetGameObjectById(PoolID::Currency);
    EXPECT_NE(next, a);
    EXPECT_NE(next, idle);
    EXPECT_TRUE(next->activeInHierarchy());
    pool->ResetPool(nullptr);  // the dead record is skipped
    EXPECT_TRUE(pool->parentsChangedPoolObjects.empty());
}

// A level object that takes a copy from the pool as it is destroyed (a burst of effects, say).
class TakesOnDestroy : public engine::Behaviour {
public:
    // Has to be set before the object is destroyed, as OnDestroy uses it directly.
    PoolingManager* pool = nullptr;
    void OnDestroy() override { pool->GetGameObjectById(PoolID::Currency); }
};

TEST_F(PoolingTest, ACopyBeingDestroyedIsNeverHandedOutFromADestroyCallback) {
    Add(kBrick, "Currency", 2, true);
    Start();
    SceneObject* level = Make("LevelObject");
    auto* taker = level->AddComponent<TakesOnDestroy>();
    taker->pool = pool;
    // Both start-up copies are taken, so the queue is empty until a goes back.
    SceneObject* a = pool->GetGameObjectById(PoolID::Currency);
    SceneObject* b = pool->GetGameObjectById(PoolID::Currency);
    a->transform().SetParent(&level->transform());
    a->SetActive(false);  // the only queued copy, and it goes down with the level object
    // Holds b but not a, which now sits under the level object. The callback drops the result of
    // its take, so the copy it got can only be found as a child that was not here before.
    std::vector<SceneObject*> before = Children();
    engine::DestroyImmediate(level);
    // The callback ran while its object and the queued child were being destroyed.
    SceneObject* taken = nullptr;
    for (SceneObject* c : Children())
        if (std::find(before.begin(), before.end(), c) == before.end()) taken = c;
    ASSERT_NE(taken, nullptr) << "the pool grew a fresh copy instead";
    EXPECT_NE(taken, b);
    // The checks wait a frame, so that a copy which was going down with the level object would
    // have been caught by then.
    Frames(1);
    EXPECT_TRUE(taken->activeInHierarchy());
    EXPECT_FALSE(taken->destroyRequested());
}

TEST_F(PoolingTest, AQueueThatGrowsWhileWrappedKeepsFirstInFirstOut) {
    std::vector<SceneObject*> o;
    for (int i = 0; i < 14; ++i) o.push_back(Make("o" + std::to_string(i)));
    PoolQueue q;
    for (int i = 0; i < 8; ++i) q.Enqueue(o[i]);  // the first ring of 8, full
    // Leaves entries 5 to 7 in the last three slots and frees slots 0 to 4, which the next five
    // entries fill.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(q.Dequeue().get(), o[i]);
    for (int i = 8; i < 13; ++i) q.Enqueue(o[i]);  // wraps round to the front slots
    q.Enqueue(o[13]);                              // grows while wrapped
    ASSERT_EQ(q.Count(), 9u);
    // Growth has to start from the oldest entry and not from slot 0. Copying the slots as they lie
    // would give 8 to 12 ahead of 5 to 7.
    for (int i = 5; i < 14; ++i) EXPECT_EQ(q.Dequeue().get(), o[i]) << "entry " << i;
    EXPECT_TRUE(q.empty());
}

TEST_F(PoolingTest, BrokenTableEntriesAreNamedAndTheRestStartsUp) {
    Add(nullptr, "Currency", 2, true);
    table->poolObjects.push_back({});
    table->poolObjects.back().poolName = "CurrencyDropElement";
    table->poolObjects.back().objectCount = 2;
    table->poolObjects.back().objectPrefab = Make("NoElementTemplate");
    // Index 2 is CurrencyText, so the two copies serve that id whatever the name says. The entry
    // after it sits at index 3, where name and place agree.
    Add(kBrick, "Collectable", 2, true);  // named for index 3, sits at index 2
    Add(kBrick, "Collectable", 1, true);
    Start();

    EXPECT_TRUE(log.Contains("entry 0 (\"Currency\"): objectPrefab is not set"));
    EXPECT_TRUE(log.Contains("has no PoolElement"));
    EXPECT_TRUE(log.Contains("entry 2 (\"Collectable\") serves CurrencyText (2)"));
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 0u);
    EXPECT_EQ(pool->QueuedCount(PoolID::CurrencyDropElement), 0u);
    EXPECT_EQ(pool->QueuedCount(PoolID::CurrencyText), 2u);
    EXPECT_EQ(pool->QueuedCount(PoolID::Collectable), 1u);
    // Bad entries do not stop the start-up: the pool's reset still joins the bus's own handler.
    EXPECT_EQ(bus.Handlers(Events::EventTypes::LevelFinish).size(), 2u);
    // Taking the id of a broken entry names the entry.
    try {
        // The queue is empty and entry 0 has no template to grow from. The test passes if one of
        // these takes throws, and fails only if all three succeed.
        pool->GetGameObjectById(PoolID::Currency);
        pool->GetGameObjectById(PoolID::Currency);
        pool->GetGameObjectById(PoolID::Currency);
        ADD_FAILURE() << "no error";
    } catch (const PoolError& e) {
        EXPECT_NE(std::string(e.what()).find("has no objectPrefab"), std::string::npos) << e.what();
    }
}

TEST_F(PoolingTest, ParticlesPlayAtTheirPlaceAndAnEffectWithoutOneIsRefused) {
    // Fills every index up to WinFX so that both effect ids sit at their own place; the next lines
    // give PoofFX a real effect and leave WinFX a brick.
    AddBricksUpTo(PoolID::WinFX, 0, true);
    table->poolObjects[static_cast<int>(PoolID::PoofFX)].objectPrefab =
        engine::AssetDatabase::Get().LoadTemplate(kPoof);
    table->poolObjects[static_cast<int>(PoolID::PoofFX)].objectCount = 1;
    Start();
    SceneObject* arm = Make("Arm");
    arm->transform().SetPosition({0, 3, 0});
    SceneObject* hand = Make("Hand");
    hand->transform().SetParent(&arm->transform(), false);
    // A local offset under the arm at (0, 3, 0), which puts the hand at (0.5, 3, 0) in the world.
    hand->transform().SetLocalPosition({0.5f, 0, 0});

    SceneObject* fx =
        pool->GetParticleById(PoolID::PoofFX, Vector3{9, 9, 9}, Vector3{2, 2, 2}, &hand->transform());
    EXPECT_TRUE(fx->GetComponent<engine::ParticleSystem>()->isPlaying());
    // The copy becomes a sibling of the hand, not its child, and takes over the hand's local
    // position. The position passed in, (9, 9, 9), gives way to the transform.
    EXPECT_EQ(fx->transform().parent(), &arm->transform());
    ExpectNear(fx->transform().localPosition(), {0.5f, 0, 0});
    ExpectNear(fx->transform().lossyScale(), {2, 2, 2});

    SceneObject* plain = pool->GetParticleById(PoolID::PoofFX, hand->transform());
    ExpectNear(plain->transform().position(), {0.5f, 3, 0});
    ExpectNear(plain->transform().localScale(), {1, 1, 1});

    // WinFX starts with no copies, so the take has to produce a brick before it can find that
    // there is no ParticleSystem to play.
    EXPECT_THROW(pool->GetParticleById(PoolID::WinFX, hand->transform()), PoolError);
    EXPECT_EQ(pool->QueuedCount(PoolID::WinFX), 1u);  // the brick went straight back
    // The effect ends by deactivating itself, which returns it.
    Seconds(3);
    EXPECT_FALSE(plain->activeSelf());
    // At least one, because the first effect may have ended by now as well.
    EXPECT_GE(pool->QueuedCount(PoolID::PoofFX), 1u);
}

TEST_F(PoolingTest, DeactivatorAndTheDestroyedLogLine) {
    Add(kDrop, "Currency", 1, true);
    Start();
    SceneObject* c = pool->GetGameObjectById(PoolID::Currency);
    PoolElement* e = c->GetComponent<PoolElement>();
    // Only switches the object off; the return to the queue follows from goBackOnDisable.
    e->Deactivator();
    EXPECT_FALSE(c->activeSelf());
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 1u);
    // Called by hand on an element that is still alive, so this checks the log line alone and
    // destroys nothing.
    pool->OnPoolElementDestroyed(e);
    EXPECT_TRUE(log.Contains("element Destroyed : " + c->name));
}

TEST_F(PoolingTest, TheShippedTableServesEveryIdWithAPoolableTemplate) {
    auto* shipped = engine::AssetDatabase::Get().Load<ScriptablePooling>("assets/PoolingManager.asset.json");
    // Every id the framework and the game declare has its entry at its place (other tests of this
    // suite declare ids of their own, named Test...).
    for (const auto& [name, value] : PoolIds().Entries()) {
        if (!name.starts_with("Test")) {
            // This loop proves that each id has a slot, and the next one that each slot carries
            // the right name. Both are needed: a missing last entry would go unnoticed by the
            // second loop.
            EXPECT_LT(static_cast<size_t>(value), shipped->poolObjects.size()) << name;
        }
    }
    for (size_t i = 0; i < shipped->poolObjects.size(); ++i) {
        const PoolObject& e = shipped->poolObjects[i];
        SCOPED_TRACE(e.poolName);
        EXPECT_EQ(e.poolName, PoolIdName(static_cast<PoolID>(i)));
        // An assertion and not an expectation, because the lines after it dereference the
        // template.
        ASSERT_TRUE(e.objectPrefab);
        EXPECT_NE(e.objectPrefab->GetComponent<PoolElement>(), nullptr);
        EXPECT_TRUE(e.goBackOnDisable);
        EXPECT_GT(e.objectCount, 0);
        // A name ending in FX marks an entry meant for GetParticleById, which throws for a copy
        // without a ParticleSystem.
        if (e.poolName.ends_with("FX")) {
            EXPECT_NE(e.objectPrefab->GetComponent<engine::ParticleSystem>(), nullptr);
        }
    }

    // Replaces the fixture's empty table, so it has to come before Start.
    pool->poolingData = shipped;
    Start();
    EXPECT_TRUE(log.errors().empty());
    // Spares are not part of the queued count, so it equals objectCount exactly.
    for (size_t i = 0; i < shipped->poolObjects.size(); ++i)
        EXPECT_EQ(pool->QueuedCount(static_cast<PoolID>(i)), static_cast<size_t>(shipped->poolObjects[i].objectCount));
    Frames(2);
    // Checked again because the copies' behaviours may report an error only once frames run.
    EXPECT_TRUE(log.errors().empty());
}

}  // namespace
