/*
 * Follows bricks through their life: a holder draws one from its team's pool, hands it to a
 * matching taker, and brings out another about 5 s later. A taken brick is then dropped or flown
 * into a castle and goes back to the pool, from which the same copy can come out again. That reuse
 * is why several tests check that a timer or shrink begun earlier does not reach a brick in its
 * next use. The spawner's grid and its random choice of a holder are checked at the end.
 */
#include "ArenaFixture.h"
#include "arena/CastleController.h"
#include "arena/CollectableHolder.h"
#include "arena/CollectableSpawner.h"
#include "framework/events/EventRunner.h"

using namespace Tandrix::Managers;
using test::ArenaTest;

namespace {

class BricksTest : public ArenaTest {
protected:
    // The type and team are set before the first frame runs, which is when the holder draws its
    // brick. The default position is the one that the pool test compares with.
    CollectableHolder* Holder(UnitType u, EnemyType e, engine::Vector3 at = {3, 0, 4}) {
        engine::SceneObject* o = Make("Holder");
        o->transform().SetPosition(at);
        auto* h = o->AddComponent<CollectableHolder>();
        h->collecableType = u;
        h->enemyType = e;
        return h;
    }
};

TEST_F(BricksTest, HoldersTakeBricksFromTheirTeamsPool) {
    struct Case {
        UnitType u;
        EnemyType e;
        bool spawns;
        PoolID pool;
    };
    // For the player the team makes no difference, so Enemy2 still leads to the common pool. An
    // enemy holder needs a team to choose its pool, and with None it brings out nothing; neither
    // does a holder of type None.
    for (const Case& c : std::vector<Case>{{UnitType::Player, EnemyType::None, true, PoolID::Collectable},
                                           {UnitType::Player, EnemyType::Enemy2, true, PoolID::Collectable},
                                           {UnitType::Enemy, EnemyType::Enemy1, true, ArenaPools::BrickEnemy},
                                           {UnitType::Enemy, EnemyType::Enemy2, true, ArenaPools::BrickEnemy1},
                                           {UnitType::Enemy, EnemyType::Enemy3, true, ArenaPools::BricklEnemy2},
                                           {UnitType::Enemy, EnemyType::None, false, PoolID::Collectable},
                                           {UnitType::None, EnemyType::Enemy1, false, PoolID::Collectable}}) {
        SCOPED_TRACE(std::to_string(int(c.u)) + "/" + std::to_string(int(c.e)));
        // Taken before the holder exists, so that the one brick it draws shows as a difference of
        // 1.
        const size_t before = pool->QueuedCount(c.pool);
        CollectableHolder* h = Holder(c.u, c.e);
        Frames(1);
        ASSERT_EQ(h->activeCollectable.get() != nullptr, c.spawns);
        if (!c.spawns) continue;
        EXPECT_EQ(pool->QueuedCount(c.pool), before - 1);
        engine::SceneObject* brick = h->activeCollectable.get();
        EXPECT_EQ(brick->GetComponent<PoolElement>()->poolId, c.pool);
        EXPECT_EQ(brick->transform().position(), (engine::Vector3{3, 0, 4}));
        EXPECT_EQ(brick->transform().localScale(), engine::Vector3::one());
        EXPECT_NE(brick->GetComponent<CollectableController>()->cc.get(), nullptr);
        h->sceneObject().SetActive(false);  // puts the brick back
        EXPECT_FALSE(brick->activeSelf());
    }
}

// A brick can be taken shortly after it appears, not in the same frame: the first request fails
// and the one 0.12 s later succeeds. The next brick is absent 4.9 s after the taking and present
// at 5.05 s.
TEST_F(BricksTest, SpawnTakeAndRespawnTiming) {
    CollectableHolder* h = Holder(UnitType::Player, EnemyType::None);
    Frames(1);
    EXPECT_EQ(h->GetCollectable(UnitType::Player, EnemyType::None), nullptr) << "not takeable yet";
    Seconds(0.12f);
    EXPECT_EQ(h->GetCollectable(UnitType::Enemy, EnemyType::Enemy1), nullptr) << "wrong team";
    engine::SceneObject* brick = h->GetCollectable(UnitType::Player, EnemyType::None);
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(h->GetCollectable(UnitType::Player, EnemyType::None), nullptr) << "handed out once";
    Seconds(4.9f);
    EXPECT_EQ(h->activeCollectable.get(), nullptr);
    Seconds(0.15f);
    ASSERT_NE(h->activeCollectable.get(), nullptr);
    EXPECT_NE(h->activeCollectable.get(), brick) << "the taken brick is still out";

    // Disabling an empty holder cancels the respawn.
    Seconds(0.2f);
    // The take leaves the holder empty with its respawn pending. The 6 s that follow are longer
    // than the 5 s delay, so a respawn that was not cancelled would show.
    ASSERT_NE(h->GetCollectable(UnitType::Player, EnemyType::None), nullptr);
    h->SetEnabled(false);
    Seconds(6);
    EXPECT_EQ(h->activeCollectable.get(), nullptr);
}

TEST_F(BricksTest, LevelEndLeavesTheBrickToTheTeardown) {
    CollectableHolder* h = Holder(UnitType::Player, EnemyType::None);
    Frames(1);
    engine::SceneObject* brick = h->activeCollectable.get();
    Tandrix::Managers::Events::EventRunner::LevelSuccess();
    EXPECT_TRUE(h->restart);
    // Disabling a holder normally puts its brick back, as HoldersTakeBricksFromTheirTeamsPool
    // shows. With restart set it leaves the brick active.
    h->SetEnabled(false);
    EXPECT_TRUE(brick->activeSelf());
}

TEST_F(BricksTest, DroppedBrickFallsAndVanishesAfterItsTime) {
    CollectableHolder* h = Holder(UnitType::Player, EnemyType::None);
    Seconds(0.2f);
    auto* brick = h->GetCollectable(UnitType::Player, EnemyType::None)->GetComponent<CollectableController>();
    brick->Drop();
    EXPECT_FALSE(brick->rb->isKinematic());
    // The brick is still active 3.5 s after the drop and gone by 3.9 s. It is put away at scale
    // zero and kinematic again, so whoever draws it next has to give it a scale.
    Seconds(3.5f);
    EXPECT_TRUE(brick->sceneObject().activeSelf());
    Seconds(0.4f);
    EXPECT_FALSE(brick->sceneObject().activeSelf());
    EXPECT_EQ(brick->transform().localScale(), engine::Vector3::zero());
    EXPECT_TRUE(brick->rb->isKinematic());
    EXPECT_NEAR(brick->transform().eulerAngles().x, 1.0f, 1e-3);
}

TEST_F(BricksTest, StaleShrinkNeverTouchesAReusedBrick) {
    CollectableHolder* h = Holder(UnitType::Player, EnemyType::None);
    Seconds(0.2f);
    auto* brick = h->GetCollectable(UnitType::Player, EnemyType::None)->GetComponent<CollectableController>();
    brick->Drop();
    Seconds(3.4f);  // shrinking has begun
    // Puts the brick back in the middle of its shrink, which must end the shrink as well.
    brick->DestroyIt();
    // The pool hands the same copy out again while its old shrink would still be running.
    engine::SceneObject* again = nullptr;
    // The pool may hand out other copies first, so up to three are drawn until the same one
    // returns. The assertion below fails if it does not.
    for (int i = 0; i < 3 && again != &brick->sceneObject(); ++i)
        again = pool->GetGameObjectById(PoolID::Collectable, engine::Vector3::zero(), engine::Quaternion::identity(),
                                        engine::Vector3::one());
    // From here 1.5 s is far more than the old shrink had left, so a survivor would have reduced
    // the scale or put the brick away.
    ASSERT_EQ(again, &brick->sceneObject());
    Seconds(1.5f);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->transform().localScale(), engine::Vector3::one());
}

TEST_F(BricksTest, FlightsIntoCastles) {
    engine::SceneObject* co = Make("Castle");
    co->transform().SetPosition({0, 0, 10});
    auto* castle = co->AddComponent<CastleController>();
    castle->CastleHP = 50;
    castle->castleType = UnitType::Player;
    Frames(1);
    // Lowered after the first frame at 50, so that there is room to heal.
    castle->CastleHP = 40;

    CollectableHolder* h = Holder(UnitType::Player, EnemyType::None);
    Seconds(0.2f);
    auto* heal = h->GetCollectable(UnitType::Player, EnemyType::None)->GetComponent<CollectableController>();
    heal->FlyforHeal(castle);
    // The flight takes between 0.2 and 0.3 s: nothing is added at the first check, and the one
    // point has arrived at the second.
    Seconds(0.2f);
    EXPECT_EQ(castle->CastleHP, 40) << "heals only when it lands";
    Seconds(0.1f);
    EXPECT_EQ(castle->CastleHP, 41);
    EXPECT_FALSE(heal->sceneObject().activeSelf());

    // Long enough for the holder to bring out its next brick after 5 s and make it takeable.
    Seconds(5.2f);
    auto* hit = h->GetCollectable(UnitType::Player, EnemyType::None)->GetComponent<CollectableController>();
    hit->FlyToPos(castle);
    hit->DestroyIt();  // put away by something else mid-flight
    Seconds(0.3f);
    // The heal had brought the castle to 41, and the hit takes it to 40 even though its brick
    // never arrived.
    EXPECT_EQ(castle->CastleHP, 40) << "damage was requested when the flight started";
}

TEST_F(BricksTest, SpawnerGridAndRandomHolder) {
    engine::SceneObject* o = Make("Spawner");
    o->transform().SetPosition({10, 1, 20});
    auto* s = o->AddComponent<CollectableSpawner>();
    EXPECT_EQ(s->GetPos(), nullptr) << "no holders";
    engine::SceneObject* cube = Make("Cube");
    s->cubePrefab = cube;
    // Lays 5 by 5 cubes one unit apart, centred on the spawner at (10, 1, 20). x runs first, from
    // 8 to 12, and z goes down from 22 to 18, so child 4 ends the first row and child 24 is the
    // last corner.
    s->GenerateGrid();
    ASSERT_EQ(o->transform().childCount(), 25);
    EXPECT_EQ(o->transform().GetChild(0)->position(), (engine::Vector3{8, 1, 22}));
    EXPECT_EQ(o->transform().GetChild(4)->position(), (engine::Vector3{12, 1, 22}));
    EXPECT_EQ(o->transform().GetChild(24)->position(), (engine::Vector3{12, 1, 18}));
    // A height of 0 adds no cubes, and the 25 from the first call stay.
    s->gridHeight = 0;
    s->GenerateGrid();
    EXPECT_EQ(o->transform().childCount(), 25);

    auto* a = Make("a")->AddComponent<CollectableHolder>();
    auto* b = Make("b")->AddComponent<CollectableHolder>();
    s->_holders = {a, b};
    bool sawA = false, sawB = false;
    // The choice is random, so it is repeated. If both holders are equally likely, the chance of
    // missing one of them in 50 draws is 2 in 2^50.
    for (int i = 0; i < 50; ++i) {
        engine::Transform* t = s->GetPos();
        sawA |= t == &a->transform();
        sawB |= t == &b->transform();
    }
    EXPECT_TRUE(sawA && sawB);
}

}  // namespace
