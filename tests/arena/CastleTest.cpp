/*
 * Drives castles built in code through hits, healing and their fall, and checks points, label,
 * fill, events and progress. The usual order is to make a castle, run one frame so it starts with
 * the fields just set, then damage it. The helpers work through the fixture's castle, mesh and
 * ruins pointers, which the newest castle takes over, so a test with several castles must repoint
 * castle before hitting an older one.
 */
#include "ArenaFixture.h"
#include "arena/ButtonController.h"
#include "arena/CastleController.h"
#include "arena/CollectableSpawner.h"
#include "arena/IngameManager.h"

using namespace Tandrix::Managers::Events;
using test::ArenaTest;

namespace {

class CastleTest : public ArenaTest {
protected:
    // The ruins begin inactive below the castle, so a test can tell that the fall showed them. The
    // fields are filled in after AddComponent, so run a frame before hitting.
    CastleController* MakeCastle(int hp, UnitType side, EnemyType team = EnemyType::None) {
        engine::SceneObject* o = Make("Castle");
        castle = o->AddComponent<CastleController>();
        castle->CastleHP = hp;
        castle->castleType = side;
        castle->enemyType = team;
        mesh = o->AddComponent<engine::MeshRenderer>();
        mesh->SetSharedMaterial(&material);
        castle->castleMesh = mesh;
        castle->HPText = Make("hp")->AddComponent<engine::Text>();
        ruins = engine::SceneObject::Create("Ruins", &o->transform());
        ruins->SetActive(false);
        castle->CastleCrash = ruins;
        castle->activateRing = Make("ring")->AddComponent<engine::SpriteRenderer>();
        return castle;
    }
    float Fill() { return mesh->material()->GetFloat("_FillAmount"); }
    // Damage arrives about a quarter second after the call, so the 0.3 s wait lets all n hits
    // land, queued as they are in the same instant.
    void Hit(int n = 1) {
        for (int i = 0; i < n; ++i) castle->GetDamage(1);
        Seconds(0.3f);
    }
    engine::Material material;
    CastleController* castle = nullptr;
    engine::MeshRenderer* mesh = nullptr;
    engine::SceneObject* ruins = nullptr;
};

// The castle falls on the hit after its points reach zero: 3, 2, 1, 0, then down. At 0 the fill is
// empty but done is still false.
TEST_F(CastleTest, ThreePointCastleCountsDownThenFallsOnTheFourthHit) {
    MakeCastle(3, UnitType::Enemy, EnemyType::Enemy1);
    Frames(1);
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    EXPECT_EQ(castle->HPText->text, "3");
    const float expected[] = {1 - 1.0f / 3, 1 - 2.0f / 3, 0};
    for (int i = 0; i < 3; ++i) {
        Hit();
        EXPECT_EQ(castle->CastleHP, 2 - i);
        EXPECT_EQ(castle->HPText->text, std::to_string(2 - i));
        EXPECT_NEAR(Fill(), expected[i], 1e-6);
    }
    EXPECT_FALSE(castle->done);
    Hit();
    EXPECT_TRUE(castle->done);
    EXPECT_FALSE(castle->sceneObject().activeSelf());
    // The castle object is now inactive and would hide its children, so the ruins must have been
    // detached to be visible.
    EXPECT_TRUE(ruins->activeInHierarchy());
    EXPECT_EQ(ruins->transform().parent(), nullptr);
}

TEST_F(CastleTest, HitLandsAQuarterSecondLaterAndEachCallCounts) {
    MakeCastle(100, UnitType::Enemy, EnemyType::Enemy1);
    Frames(1);
    castle->GetDamage(1);
    castle->GetDamage(1);
    Seconds(0.2f);
    EXPECT_EQ(castle->CastleHP, 100);
    Seconds(0.1f);
    EXPECT_EQ(castle->CastleHP, 98);
    Hit(8);
    EXPECT_EQ(castle->CastleHP, 90);
    // The fill step for 100 points is 1/109, not 1/100, so ten lost points leave about 0.908. The
    // three-point castle above loses a full third per hit.
    EXPECT_NEAR(Fill(), 1 - 10.0f / 109, 1e-6);
    EXPECT_FLOAT_EQ(castle->multiplyamount, 1.0f / 109);
}

TEST_F(CastleTest, FallPerArenaKind) {
    struct Case {
        const char* name;
        UnitType side;
        bool multi;
        int fail, success, tower;
        engine::HapticPulse pulse;
    };
    // Losing the player's castle fails the level in both kinds of arena. An enemy's fall wins a
    // single island outright, but among several it only reports the tower and leaves the win to
    // the manager.
    for (const Case& c : std::vector<Case>{
             {"player, single", UnitType::Player, false, 1, 0, 0, engine::HapticPulse::Failure},
             {"player, multi", UnitType::Player, true, 1, 0, 0, engine::HapticPulse::Failure},
             {"enemy, single", UnitType::Enemy, false, 0, 1, 0, engine::HapticPulse::Success},
             {"enemy, multi", UnitType::Enemy, true, 0, 0, 1, engine::HapticPulse::Success}}) {
        SCOPED_TRACE(c.name);
        bus->AutoUnregister(nullptr);
        auto* manager = Make("Arena")->AddComponent<IngameManager>();
        manager->multiIsland = c.multi;
        // Enough bridges that one fallen tower does not win by the manager's rule.
        manager->multigameBridges.resize(3);
        for (auto& spec : manager->multigameBridges) spec.EnemyTypes = {EnemyType::Enemy1, EnemyType::Enemy3};
        MakeCastle(1, c.side, c.side == UnitType::Enemy ? EnemyType::Enemy2 : EnemyType::None);
        engine::SceneObject* ai = Make("AI");
        castle->attachedAI = ai->AddComponent<test::TestCharacter>();
        engine::SceneObject* grid = Make("Grid");
        castle->collectableSpawner = grid->AddComponent<CollectableSpawner>();
        int* fail = Count(EventTypes::LevelFail);
        int* success = Count(EventTypes::LevelSuccess);
        int* tower = Count(ArenaEvents::TowerDestroyed);
        Frames(1);
        engine::Haptics::Get().ResetCounts();
        Hit(2);
        EXPECT_EQ(*fail, c.fail);
        EXPECT_EQ(*success, c.success);
        EXPECT_EQ(*tower, c.tower);
        // Only an enemy beaten among several islands takes its character and grid out of play; in
        // the other rows the level has ended and both stay active.
        const bool teamOut = c.side == UnitType::Enemy && c.multi;
        EXPECT_EQ(ai->activeSelf(), !teamOut);
        EXPECT_EQ(grid->activeSelf(), !teamOut);
        if (!teamOut) {
            EXPECT_EQ(Pulses(c.pulse), 1);
        }
        EXPECT_TRUE(castle->done);
        Hit(3);  // a fallen castle takes no more hits
        EXPECT_EQ(*fail + *success + *tower, 1);
        engine::DestroyImmediate(&manager->sceneObject());
    }
}

// The starting points are the ceiling: 98 heals to 99, then 100, and the third call changes
// nothing. The second castle falls at 0 points, and healing leaves it there.
TEST_F(CastleTest, HealingStopsAtTheStartingPointsAndNotAfterTheFall) {
    MakeCastle(100, UnitType::Player);
    Frames(1);
    Hit(2);
    ASSERT_EQ(castle->CastleHP, 98);
    castle->Heal(1);
    EXPECT_EQ(castle->CastleHP, 99);
    castle->Heal(1);
    EXPECT_EQ(castle->CastleHP, 100);
    EXPECT_FLOAT_EQ(Fill(), 1.0f);
    castle->Heal(1);
    EXPECT_EQ(castle->CastleHP, 100);
    EXPECT_EQ(castle->troop, 0);

    MakeCastle(1, UnitType::Enemy, EnemyType::Enemy1);
    Frames(1);
    Hit(2);
    ASSERT_TRUE(castle->done);
    castle->Heal(1);
    EXPECT_EQ(castle->CastleHP, 0);
}

TEST_F(CastleTest, RingAndPad) {
    MakeCastle(10, UnitType::Player);
    Frames(1);
    EXPECT_FALSE(castle->activateRing->sceneObject().activeSelf()) << "own castle shows no ring";
    MakeCastle(10, UnitType::Enemy, EnemyType::Enemy1);
    Frames(1);
    castle->ActivateRing();
    EXPECT_EQ(castle->activateRing->color, engine::Color(0, 1, 0, 1));
    castle->DectivateRing();
    EXPECT_EQ(castle->activateRing->color, engine::Color(1, 1, 1, 1));

    engine::SceneObject* padObj = Make("Pad");
    auto* pad = padObj->AddComponent<ButtonController>();
    pad->attachedCastle = castle;
    pad->Anim = padObj->AddComponent<engine::Animator>();
    pad->HealBar = Make("bar")->AddComponent<engine::Animator>();
    pad->Heal = Make("fx")->AddComponent<engine::ParticleSystem>();
    EXPECT_EQ(pad->GetCastle(), castle);
    pad->StartHeal();
    EXPECT_TRUE(pad->Heal->isPlaying());
    // The effect is checked only after both calls, so this does not tell which one stops it.
    pad->StopHeal();
    pad->Close();
    EXPECT_FALSE(pad->Heal->isPlaying());
}

}  // namespace

namespace {

// Keeps integer event values in arrival order; the cast gives null for other or missing arguments,
// which are skipped.
struct ProgressLog {
    std::vector<int> values;
    void On(Tandrix::Managers::Events::EventArgs* a) {
        if (auto* i = dynamic_cast<Tandrix::Managers::Events::IntArgs*>(a)) values.push_back(i->value);
    }
};

TEST_F(CastleTest, ProgressIsTheShareOfEnemyPointsTaken) {
    CastleController* own = MakeCastle(10, UnitType::Player);
    CastleController* a = MakeCastle(10, UnitType::Enemy, EnemyType::Enemy1);
    CastleController* b = MakeCastle(30, UnitType::Enemy, EnemyType::Enemy2);
    ProgressLog log;
    bus->Register(EventTypes::ProgressChange, Tandrix::Managers::Events::EventHandler::Of(&log, &ProgressLog::On));
    Frames(1);
    EXPECT_FLOAT_EQ(CastleController::EnemyProgress(), 0.0f);
    // Hit acts on castle, hence the repointing. Four of the 10 + 30 enemy points are gone, so
    // progress is 4 / 40 = 0.1, and the event carries it in thousandths as 100.
    castle = a;
    Hit(4);
    EXPECT_FLOAT_EQ(CastleController::EnemyProgress(), 0.1f);
    ASSERT_FALSE(log.values.empty());
    EXPECT_EQ(log.values.back(), 100);
    castle = own;
    const size_t raised = log.values.size();
    Hit(3);
    EXPECT_EQ(log.values.size(), raised) << "hits on the player's own castle are not progress";
    castle = b;
    Hit(30);
    Hit(1);  // falls: still counted, at nothing left
    EXPECT_FALSE(b->sceneObject().activeSelf());
    // The inactive castle still counts its full 30 points: (4 + 30) / 40 = 0.85. The final hit
    // that felled it adds nothing.
    EXPECT_FLOAT_EQ(CastleController::EnemyProgress(), 34.0f / 40.0f);
    b->Heal(1);  // a fallen castle heals nothing
    EXPECT_FLOAT_EQ(CastleController::EnemyProgress(), 34.0f / 40.0f);
}

}  // namespace
