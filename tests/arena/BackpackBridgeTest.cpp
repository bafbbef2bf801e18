/*
 * Raises trigger and collision callbacks by hand on backpacks, castles, heal pads and bridge
 * steps, and checks the stacks, castle points, pulses, sounds and shakes that result. The fixtures
 * build on one another: BackpackTest makes actors and fills their stacks, BridgeTest adds steps
 * with slots, and FeedbackTest adds an audio manager and a recording shaker. Timing is part of
 * most checks: a test often runs a frame so that components can start, raises a callback, then
 * runs some seconds for spawns, flights and timers. Counts read in between show when a brick has
 * left or landed.
 */
#include "ArenaFixture.h"
#include "arena/BackpackController.h"
#include "arena/BrickPlacer.h"
#include "arena/BridgeControl.h"
#include "arena/CollectableHolder.h"
#include "arena/CollisionIgnore.h"
#include "arena/DirectionControl.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "framework/utility/DeveloperKeys.h"
#include "framework/events/EventRunner.h"
#include <functional>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/Audio.h"
#include "engine/content/AssetDatabase.h"
#include "engine/platform/Prefs.h"
#include "presentation/camera/ScreenShake.h"
#include "services/Feedback.h"
#include "services/audio/AudioManager.h"
#include "services/audio/AudioManagerTypes.h"

using namespace Tandrix::Managers;
using test::ArenaTest;
using test::TestCharacter;

namespace {

class BackpackTest : public ArenaTest {
protected:
    // Both pointers are borrowed. The components belong to the scene object made in MakeActor, so
    // an Actor is cheap to copy but must not be used after that object is gone.
    struct Actor {
        BackpackController* pack;
        TestCharacter* ch;
    };
    // Tag, unit type and team are separate arguments so that a case can mix them: the companion
    // row of CollisionVerdicts is tagged Companion, yet is a Player unit of team None.
    // CollectablePos gets a fresh child object, so it moves with its actor and no two actors share
    // one.
    Actor MakeActor(const std::string& tag, UnitType u, EnemyType e, bool companion = false) {
        engine::SceneObject* o = Make(tag);
        o->SetTag(tag);
        auto* ch = o->AddComponent<TestCharacter>();
        auto* p = o->AddComponent<BackpackController>();
        p->_unitType = u;
        p->enemyType = e;
        p->Companion = companion;
        p->CollectablePos = &engine::SceneObject::Create("Anchor", &o->transform())->transform();
        return {p, ch};
    }
    // Draws from the player's pool whatever team the brick is meant for. A test that depends on
    // the brick's own type has to set it afterwards, as EnemyThrowsIntoEnemyCastlesStayQuiet does.
    CollectableController* Brick() {
        return pool->GetGameObjectById(PoolID::Collectable, engine::Vector3::zero(), engine::Quaternion::identity())
            ->GetComponent<CollectableController>();
    }
    // Appends to the stack directly instead of going through AddBricks, so no flight is started
    // and the limit of 130 is not applied here.
    void Fill(BackpackController* p, int n) {
        for (int i = 0; i < n; ++i) p->collectedObjects.emplace_back(Brick());
    }
};

TEST_F(BackpackTest, PlayerPicksUpOnlyWhileRunningAndUpTo130) {
    Actor player = MakeActor("Player", UnitType::Player, EnemyType::None);
    engine::SceneObject* spot = Make("Spot");
    engine::BoxCollider* trigger = Box(spot, true, "Collectable");
    auto* holder = spot->AddComponent<CollectableHolder>();
    Seconds(0.2f);
    player.ch->running = false;
    player.pack->OnTriggerStay(*trigger);
    EXPECT_EQ(player.pack->NumberOfBrick(), 0);
    player.ch->running = true;
    player.pack->OnTriggerStay(*trigger);
    EXPECT_EQ(player.pack->NumberOfBrick(), 1);
    EXPECT_EQ(Pulses(engine::HapticPulse::Light), 1);
    Seconds(0.5f);
    // The pick-up flight is over by now, and the first brick of a stack rests at local height 0.2.
    EXPECT_NEAR(player.pack->collectedObjects[0]->transform().localPosition().y, 0.2f, 1e-3);

    Seconds(5.2f);
    // 1 brick picked up plus 129 added makes 130, so the stack is already at its limit when the
    // trigger is raised next.
    Fill(player.pack, 129);
    player.pack->OnTriggerStay(*trigger);
    EXPECT_EQ(player.pack->NumberOfBrick(), 130);
    Seconds(5.2f);
    player.pack->OnTriggerStay(*trigger);
    EXPECT_EQ(player.pack->NumberOfBrick(), 130) << "full";
    // The brick is still on its holder, so a full backpack refuses before it takes anything and no
    // brick is lost.
    EXPECT_NE(holder->activeCollectable.get(), nullptr);
}

// An Enemy1 actor runs into another, and its backpack decides who drops. Equal counts go against
// the one run into: 5 against 5 drops the player, 1 against 1 drops Enemy2, while 3 against 4
// drops the enemy itself. Team mates pass whatever they carry, as 0 against 9 shows.
TEST_F(BackpackTest, CollisionVerdicts) {
    struct Case {
        const char* name;
        const char* otherTag;
        EnemyType otherTeam;
        // "mine" is the enemy whose callback is raised, "theirs" the actor it meets. The heavy
        // pulse is expected when the player is knocked down, but not for a companion or another
        // enemy.
        int mine, theirs;
        int myDrops, theirDrops, heavy;
    };
    for (const Case& c : std::vector<Case>{{"tie goes against the player", "Player", EnemyType::None, 5, 5, 0, 1, 1},
                                           {"fewer bricks falls", "Player", EnemyType::None, 3, 4, 1, 0, 0},
                                           {"companion", "Companion", EnemyType::None, 2, 1, 0, 1, 0},
                                           {"same team passes", "AI", EnemyType::Enemy1, 0, 9, 0, 0, 0},
                                           {"other team, tie", "AI", EnemyType::Enemy2, 1, 1, 0, 1, 0}}) {
        SCOPED_TRACE(c.name);
        // The pulse counts live in one shared object and would add up over the rows. The drops
        // need no reset, because both characters are new in each row.
        engine::Haptics::Get().ResetCounts();
        Actor enemy = MakeActor("AI", UnitType::Enemy, EnemyType::Enemy1);
        // Team None marks a row whose other actor is on the player's side, the companion included,
        // so the unit type can be derived from the team.
        Actor other = MakeActor(c.otherTag, c.otherTeam == EnemyType::None ? UnitType::Player : UnitType::Enemy,
                                c.otherTeam);
        Fill(enemy.pack, c.mine);
        Fill(other.pack, c.theirs);
        engine::Collision hit;
        // The verdict needs just the object that was hit, so the collider is left unset. The
        // bridge test does the reverse for OnCollisionStay.
        hit.gameObject = &other.pack->sceneObject();
        enemy.pack->OnCollisionEnter(hit);
        EXPECT_EQ(enemy.ch->drops, c.myDrops);
        EXPECT_EQ(other.ch->drops, c.theirDrops);
        EXPECT_EQ(Pulses(engine::HapticPulse::Heavy), c.heavy);
        // The player's side never judges.
        engine::Collision back;
        back.gameObject = &enemy.pack->sceneObject();
        if (other.pack->_unitType == UnitType::Player) other.pack->OnCollisionEnter(back);
        // If the player's side judged by the same rule, the first row would find 5 against 5 and
        // drop the enemy, taking this count from 0 to 1.
        EXPECT_EQ(enemy.ch->drops, c.myDrops);
    }
}

// One brick leaves on entry and the next 60 ms later, so after 65 ms the 5 bricks are down to 3.
// The failed level stops the unloading; without it, 0.3 s would have been enough to empty the
// stack. Bricks already thrown still count, so the castle ends at 50 - 2 = 48 with two medium
// pulses.
TEST_F(BackpackTest, UnloadsIntoEnemyCastleEvery60msUntilLevelEnds) {
    Actor player = MakeActor("Player", UnitType::Player, EnemyType::None);
    engine::SceneObject* co = Make("Castle");
    engine::BoxCollider* trigger = Box(co, true, "Castle");
    auto* castle = co->AddComponent<CastleController>();
    castle->CastleHP = 50;
    castle->castleType = UnitType::Enemy;
    castle->enemyType = EnemyType::Enemy1;
    // The ring has to be assigned before the player enters, because the entry itself paints it
    // green.
    castle->activateRing = Make("ring")->AddComponent<engine::SpriteRenderer>();
    Fill(player.pack, 5);
    Frames(1);
    player.pack->OnTriggerEnter(*trigger);
    EXPECT_EQ(player.pack->NumberOfBrick(), 4) << "first brick leaves at once";
    EXPECT_EQ(castle->activateRing->color, engine::Color(0, 1, 0, 1));
    Seconds(0.065f);
    EXPECT_EQ(player.pack->NumberOfBrick(), 3);
    Tandrix::Managers::Events::EventRunner::LevelFail();
    Seconds(0.3f);
    EXPECT_EQ(player.pack->NumberOfBrick(), 3);
    EXPECT_EQ(castle->CastleHP, 48);
    EXPECT_EQ(Pulses(engine::HapticPulse::Medium), 2);
}

TEST_F(BackpackTest, HealingStopsAt99AndLeavingRaisesHealdoneAgain) {
    Actor player = MakeActor("Player", UnitType::Player, EnemyType::None);
    engine::SceneObject* co = Make("Castle");
    auto* castle = co->AddComponent<CastleController>();
    // The castle goes through its first frame at 100 and is lowered to 96 afterwards, which leaves
    // room for four points of healing.
    castle->CastleHP = 100;
    castle->castleType = UnitType::Player;
    engine::SceneObject* padObj = Make("Pad");
    engine::BoxCollider* trigger = Box(padObj, true, "HealButton");
    auto* pad = padObj->AddComponent<ButtonController>();
    pad->attachedCastle = castle;
    pad->Anim = padObj->AddComponent<engine::Animator>();
    pad->HealBar = padObj->AddComponent<engine::Animator>();
    pad->Heal = padObj->AddComponent<engine::ParticleSystem>();
    // Count returns a pointer to a live counter, so it is taken before the events are raised and
    // can be read again after later steps.
    int* started = Count(ArenaEvents::HealStart);
    int* doneCount = Count(ArenaEvents::Healdone);
    Frames(1);
    castle->CastleHP = 96;
    Fill(player.pack, 10);
    player.pack->OnTriggerEnter(*trigger);
    EXPECT_EQ(*started, 1);
    Seconds(0.45f);
    EXPECT_EQ(player.pack->NumberOfBrick(), 10) << "0.5 s before the first heal brick";
    Seconds(1.5f);
    EXPECT_EQ(castle->CastleHP, 100) << "stopped at 99; bricks already in flight land up to the maximum";
    EXPECT_EQ(*doneCount, 1);
    // How many bricks were spent depends on how many were in the air when healing stopped, so the
    // test keeps the number it finds and checks that it no longer changes.
    const int left = player.pack->NumberOfBrick();
    Seconds(1);
    EXPECT_EQ(player.pack->NumberOfBrick(), left);
    player.pack->OnTriggerExit(*trigger);
    // Leaving raises the event again although healing had already ended, so a listener must cope
    // with two of them in one visit.
    EXPECT_EQ(*doneCount, 2);

    // Leaving within 0.5 s cancels the start.
    castle->CastleHP = 50;
    // At 50 there is plenty to heal, so the early exit alone can hold the bricks back: 0.2 s on
    // the pad is short of the 0.5 s delay, and a full second afterwards brings no throw.
    player.pack->OnTriggerEnter(*trigger);
    Seconds(0.2f);
    player.pack->OnTriggerExit(*trigger);
    Seconds(1);
    EXPECT_EQ(player.pack->NumberOfBrick(), left);
    EXPECT_FALSE(pad->Heal->isPlaying());
}

TEST_F(BackpackTest, WinExplodesAndClearsTheStackAndIdsAreUnique) {
    std::vector<BackpackController*> packs;
    for (int i = 0; i < 40; ++i) packs.push_back(MakeActor("AI", UnitType::Enemy, EnemyType::Enemy1).pack);
    Actor player = MakeActor("Player", UnitType::Player, EnemyType::None);
    Fill(player.pack, 3);
    Frames(1);
    // Compares each enemy backpack with the later ones, 780 pairs for 40 backpacks. They share
    // tag, unit type and team, so an id derived from those would fail here.
    for (size_t i = 0; i < packs.size(); ++i)
        for (size_t j = i + 1; j < packs.size(); ++j) EXPECT_NE(packs[i]->id, packs[j]->id);
    // Kept before the win, since the stack is empty afterwards. No time runs between the event and
    // the checks, so the bricks must be put away while the event is being handled.
    CollectableController* first = player.pack->collectedObjects[0].get();
    Tandrix::Managers::Events::EventRunner::LevelSuccess();
    EXPECT_EQ(player.pack->NumberOfBrick(), 0);
    EXPECT_FALSE(first->sceneObject().activeSelf());
    EXPECT_TRUE(player.pack->donematch);
}

TEST_F(BackpackTest, TakingABrickStopsOnlyThisBackpacksFlights) {
    Actor a = MakeActor("AI", UnitType::Enemy, EnemyType::Enemy1);
    Actor b = MakeActor("AI", UnitType::Enemy, EnemyType::Enemy2);
    Frames(1);
    // Flights are held by handle: even a shared id does not tie the two stacks together.
    b.pack->id = a.pack->id;
    // AddBricks starts a flight for its brick, unlike Fill, which gives a two flights and b one.
    a.pack->AddBricks();
    a.pack->AddBricks();
    b.pack->AddBricks();
    EXPECT_EQ(a.pack->FlightsUnderWay(), 2);
    EXPECT_EQ(b.pack->FlightsUnderWay(), 1);
    Seconds(0.1f);
    // Taking a brick halts the flights of the whole backpack, not just that of the brick handed
    // out: the count goes from 2 to 0 although one brick stays in the stack.
    CollectableController* taken = a.pack->GetBrickFromStash();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(a.pack->FlightsUnderWay(), 0);
    EXPECT_EQ(b.pack->FlightsUnderWay(), 1);
    // Read before more time runs. If the flight had only been dropped from the count and not
    // halted, the brick would have moved by the second reading.
    const engine::Vector3 stopped = a.pack->collectedObjects[0]->transform().localPosition();
    Seconds(0.5f);
    EXPECT_EQ(a.pack->collectedObjects[0]->transform().localPosition(), stopped) << "stopped where it was";
    EXPECT_NEAR(b.pack->collectedObjects[0]->transform().localPosition().y, 0.2f, 1e-3) << "landed on the stack";
    EXPECT_EQ(b.pack->FlightsUnderWay(), 0);
}

TEST_F(BackpackTest, UKeyAddsTenBricksOnlyForTheDeveloper) {
    Actor player = MakeActor("Player", UnitType::Player, EnemyType::None);
    Actor enemy = MakeActor("AI", UnitType::Enemy, EnemyType::Enemy1);
    Frames(1);
    engine::Input::ScriptKeyDown(engine::Key::U);
    Frames(1);
    EXPECT_EQ(player.pack->NumberOfBrick(), 0) << "a player's U is just a key";
    // Released for a frame so that the second press counts as a new one, leaving the developer
    // switch as the one difference between the two presses.
    engine::Input::ScriptKeyUp(engine::Key::U);
    Frames(1);
    Tandrix::Utility::DeveloperKeys::Get().debugOption = true;
    engine::Input::ScriptKeyDown(engine::Key::U);
    Frames(1);
    EXPECT_EQ(player.pack->NumberOfBrick(), 10);
    EXPECT_EQ(enemy.pack->NumberOfBrick(), 0) << "only the player's stack";
}

class BridgeTest : public BackpackTest {
protected:
    // Slots start with no brick and no team, and each has a child of its own. No collider is
    // added, which is enough for tests that call the placer directly; a test that goes through a
    // backpack adds them itself.
    BrickPlacer* Step(int slots) {
        engine::SceneObject* o = Make("Step");
        auto* p = o->AddComponent<BrickPlacer>();
        for (int i = 0; i < slots; ++i) {
            engine::SceneObject* pos = engine::SceneObject::Create("slot", &o->transform());
            engine::SceneObject::Create("holder", &pos->transform());
            p->brickHolder.push_back({&pos->transform(), nullptr, EnemyType::None});
        }
        return p;
    }
};

// A step gets an owner when one team fills it: of three bricks, two leave it at None and the third
// makes it the player's. Losing it depends on the rival. One Enemy1 brick puts the player's step
// back to None at once, while Enemy1 can still pass after two bricks of Enemy2 and loses the step
// with the third.
TEST_F(BridgeTest, StepOwnershipChanges) {
    BrickPlacer* step = Step(3);
    Frames(1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(step->CanPlaceBrick(UnitType::Player, EnemyType::None));
        step->AddBrick(Brick(), UnitType::Player, EnemyType::None);
        EXPECT_EQ(step->currentType, i < 2 ? UnitType::None : UnitType::Player);
    }
    // Three bricks gave one pulse in all, so it is not sent per brick.
    EXPECT_EQ(Pulses(engine::HapticPulse::Light), 1);
    EXPECT_FALSE(step->CanPlaceBrick(UnitType::Player, EnemyType::None));
    EXPECT_EQ(step->brickHolder[0].brick->transform().localScale(), (engine::Vector3{1, 1.2f, 0.5f}));

    // Enemy1 takes it over slot by slot; the replaced brick goes back at once.
    CollectableController* old = step->brickHolder[0].brick.get();
    step->AddBrick(Brick(), UnitType::Enemy, EnemyType::Enemy1);
    EXPECT_FALSE(old->sceneObject().activeSelf());
    EXPECT_EQ(step->currentType, UnitType::None);
    step->AddBrick(Brick(), UnitType::Enemy, EnemyType::Enemy1);
    step->AddBrick(Brick(), UnitType::Enemy, EnemyType::Enemy1);
    EXPECT_TRUE(step->CanPass(UnitType::Enemy, EnemyType::Enemy1));
    // Another computer team keeps the owner until it fills the step.
    step->AddBrick(Brick(), UnitType::Enemy, EnemyType::Enemy2);
    step->AddBrick(Brick(), UnitType::Enemy, EnemyType::Enemy2);
    EXPECT_TRUE(step->CanPass(UnitType::Enemy, EnemyType::Enemy1));
    step->AddBrick(Brick(), UnitType::Enemy, EnemyType::Enemy2);
    EXPECT_TRUE(step->CanPass(UnitType::Enemy, EnemyType::Enemy2));

    // Without slots there is no place to offer, so the queries answer false and null, and a brick
    // given anyway must be ignored.
    BrickPlacer* empty = Step(0);
    EXPECT_FALSE(empty->CanPlaceBrick(UnitType::Player, EnemyType::None));
    EXPECT_EQ(empty->GetPos(UnitType::Player, EnemyType::None), nullptr);
    empty->AddBrick(Brick(), UnitType::Player, EnemyType::None);  // nothing, no crash
}

// The two amounts run in opposite directions: the player's starts at 0 and grows, the enemies'
// starts at 1 and shrinks. With ten steps, 3 of the player's give 0.3. Enemy1 and Enemy3 are
// counted together, 2 of 10, which gives 1 - 0.2 = 0.8.
TEST_F(BridgeTest, PolesShowEachSidesShare) {
    auto* bridge = Make("Bridge")->AddComponent<BridgeControl>();
    auto* pole = Make("Pole")->AddComponent<engine::MeshRenderer>();
    engine::Material poleMat;
    pole->SetSharedMaterial(&poleMat);
    bridge->poles.emplace_back(pole);
    std::vector<BrickPlacer*> steps;
    for (int i = 0; i < 10; ++i) {
        steps.push_back(Step(1));
        bridge->_placers.emplace_back(steps.back());
    }
    Frames(1);
    EXPECT_FLOAT_EQ(pole->material()->GetFloat("_PlayerAmount"), 0);
    EXPECT_FLOAT_EQ(pole->material()->GetFloat("_EnemyAmount"), 1);
    for (int i = 0; i < 3; ++i) steps[i]->AddBrick(Brick(), UnitType::Player, EnemyType::None);
    steps[3]->AddBrick(Brick(), UnitType::Enemy, EnemyType::Enemy1);
    steps[4]->AddBrick(Brick(), UnitType::Enemy, EnemyType::Enemy3);
    EXPECT_NEAR(pole->material()->GetFloat("_PlayerAmount"), 0.3f, 1e-6);
    EXPECT_NEAR(pole->material()->GetFloat("_EnemyAmount"), 0.8f, 1e-6);
    // This bridge was given no entrances, so the look-up has to return null.
    EXPECT_EQ(bridge->GetEnterence(FloorType::Enemy), nullptr);
}

}  // namespace

// A step as the levels build it: slots, a trigger tagged "Bridge" and a solid collider on the same
// object, the switch of collisions beside them.
TEST_F(BridgeTest, BackpacksLayOnStepsThePlayerByTriggerTheOthersByContact) {
    // Two slots make the halfway state visible: the first brick leaves the step without an owner
    // and still solid, the second hands it over and lets the new owner through. The player and the
    // enemy both start with 3 bricks and end with 1.
    BrickPlacer* step = Step(2);
    engine::BoxCollider* trigger = Box(&step->sceneObject(), true, "Bridge");
    auto* solid = step->sceneObject().AddComponent<engine::BoxCollider>();
    step->sceneObject().AddComponent<CollisionIgnore>();
    // DirectionControl is what makes an actor count as a character that can lay bricks. The box
    // added here is the body whose collisions with the step get switched off.
    auto actor = [&](const std::string& tag, UnitType u, EnemyType e) {
        Actor a = MakeActor(tag, u, e);
        a.pack->sceneObject().AddComponent<engine::BoxCollider>();
        a.pack->sceneObject().AddComponent<DirectionControl>()->charactertype = u;
        Fill(a.pack, 3);
        return a;
    };
    Actor player = actor("Player", UnitType::Player, EnemyType::None);
    Actor enemy = actor("AI", UnitType::Enemy, EnemyType::Enemy1);
    Actor bare = MakeActor("AI", UnitType::Enemy, EnemyType::Enemy1);  // no direction: not a character
    Fill(bare.pack, 1);
    Frames(1);
    engine::Collider& playerBody = *player.pack->GetComponent<engine::Collider>();
    engine::Collider& enemyBody = *enemy.pack->GetComponent<engine::Collider>();
    // A contact is described by its collider here, and it has to be the solid one and not the
    // trigger.
    engine::Collision touch;
    touch.collider = solid;

    // The player's character lays while it stays in the trigger, not on contact.
    player.pack->OnCollisionStay(touch);
    EXPECT_EQ(player.pack->NumberOfBrick(), 3);
    player.pack->OnTriggerStay(*trigger);
    EXPECT_EQ(player.pack->NumberOfBrick(), 2);
    EXPECT_EQ(step->currentType, UnitType::None);
    EXPECT_FALSE(engine::Physics::GetIgnoreCollision(playerBody, *solid)) << "half a step does not let it through";
    player.pack->OnTriggerStay(*trigger);
    EXPECT_EQ(step->currentType, UnitType::Player);
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(playerBody, *solid)) << "the step it just filled lets it through";
    player.pack->OnTriggerStay(*trigger);
    EXPECT_EQ(player.pack->NumberOfBrick(), 1) << "a full own step takes no more";

    // A computer character lays on contact with the solid step, not from the trigger.
    enemy.pack->OnTriggerStay(*trigger);
    EXPECT_EQ(enemy.pack->NumberOfBrick(), 3);
    // The step is full of the player's bricks, so this one replaces the first of two and leaves
    // the step mixed: no owner, and the enemy is still held back. The second contact completes the
    // pair for Enemy1.
    enemy.pack->OnCollisionStay(touch);
    EXPECT_EQ(enemy.pack->NumberOfBrick(), 2);
    EXPECT_EQ(step->currentType, UnitType::None) << "a foreign brick takes the step from its owner";
    EXPECT_FALSE(engine::Physics::GetIgnoreCollision(enemyBody, *solid));
    enemy.pack->OnCollisionStay(touch);
    EXPECT_EQ(step->currentType, UnitType::Enemy);
    EXPECT_EQ(step->currentEnemy, EnemyType::Enemy1);
    EXPECT_TRUE(engine::Physics::GetIgnoreCollision(enemyBody, *solid));

    bare.pack->OnCollisionStay(touch);
    EXPECT_EQ(bare.pack->NumberOfBrick(), 1);
}

// ---- what the player hears and feels -------------------------------------------------------------

class RecordingShaker : public ScreenShake::Shaker {
public:
    std::vector<float> strengths;
    // The second argument is ignored, as the tests judge a shake by its strength alone.
    void Shake(float strength, float) override { strengths.push_back(strength); }
};

class FeedbackTest : public BridgeTest {
protected:
    void SetUp() override {
        BridgeTest::SetUp();
        // The order matters: the types are registered before assets that use them are loaded, and
        // the manager has its audio asset and mixer groups before it is initialized.
        engine::RegisterAudioTypes();
        RegisterAudioManagerTypes();
        auto& db = engine::AssetDatabase::Get();
        audio = main->sceneObject().AddComponent<AudioManager>();
        audio->scriptableAudio = db.Load<ScriptableAudio>("assets/audio/AudioManager.asset.json");
        audio->soundMixerGroup = db.Load<engine::AudioMixerGroup>("assets/audio/Sound.asset.json");
        audio->musicMixerGroup = db.Load<engine::AudioMixerGroup>("assets/audio/Music.asset.json");
        main->audioManager.Set(audio);
        audio->Initialize();
        ScreenShake::SetShaker(&shaker);
    }
    void TearDown() override {
        // ScreenShake was given the address of a fixture member, so it has to let go of it before
        // the fixture is destroyed.
        ScreenShake::ClearShaker(&shaker);
        BridgeTest::TearDown();
    }
    CastleController* EnemyCastle(int hp) {
        engine::SceneObject* co = Make("Castle");
        // castleTrigger follows the castle made last, so a test that builds several castles enters
        // the newest.
        castleTrigger = Box(co, true, "Castle");
        auto* castle = co->AddComponent<CastleController>();
        castle->CastleHP = hp;
        castle->castleType = UnitType::Enemy;
        castle->enemyType = EnemyType::Enemy1;
        castle->activateRing = Make("ring")->AddComponent<engine::SpriteRenderer>();
        return castle;
    }
    // Plays of every sound, indexed by AudioID value (the menus' sounds come last).
    std::vector<int> Plays() const {
        std::vector<int> n;
        for (const auto& [name, i] : Tandrix::Managers::SoundIds().Entries()) {
            // Resizing to i + 1 relies on the ids arriving in ascending order, because a smaller
            // id after a larger one would cut off counts already stored. Gaps between ids are
            // filled with 0.
            n.resize(static_cast<size_t>(i) + 1, 0);
            n[static_cast<size_t>(i)] = audio->PlayCount(static_cast<AudioID>(i));
        }
        return n;
    }

    AudioManager* audio = nullptr;
    RecordingShaker shaker;
    engine::BoxCollider* castleTrigger = nullptr;
};

TEST_F(FeedbackTest, EachActionAsksForItsSoundAndTheHardOnesShake) {
    // act builds its own actors and performs one action. It is run once with the sound on and once
    // with it off, so it must not rely on anything left from an earlier run.
    struct Case {
        const char* name;
        AudioID sound;
        bool shakes;
        std::function<void()> act;
    };
    std::vector<Case> cases{
        {"picking a brick up", ArenaSounds::Collect, false,
         [&] {
             Actor player = MakeActor("Player", UnitType::Player, EnemyType::None);
             engine::SceneObject* spot = Make("Spot");
             engine::BoxCollider* trigger = Box(spot, true, "Collectable");
             spot->AddComponent<CollectableHolder>();
             Seconds(0.2f);
             player.pack->OnTriggerStay(*trigger);
         }},
        {"laying a step", ArenaSounds::Put, false,
         [&] {
             // One brick on a step of two slots: the sound comes with the brick laid, not with the
             // step completed.
             BrickPlacer* step = Step(2);
             engine::BoxCollider* trigger = Box(&step->sceneObject(), true, "Bridge");
             step->sceneObject().AddComponent<engine::BoxCollider>();
             step->sceneObject().AddComponent<CollisionIgnore>();
             Actor player = MakeActor("Player", UnitType::Player, EnemyType::None);
             player.pack->sceneObject().AddComponent<DirectionControl>()->charactertype = UnitType::Player;
             Fill(player.pack, 1);
             Frames(1);
             player.pack->OnTriggerStay(*trigger);
         }},
        {"throwing into a castle", ArenaSounds::Throw, false,
         [&] {
             EnemyCastle(50);
             Actor player = MakeActor("Player", UnitType::Player, EnemyType::None);
             Fill(player.pack, 1);
             Frames(1);
             // No time runs after the entry, so the brick is still in the air and there is no
             // shake yet. The next case does the same but waits for the landing.
             player.pack->OnTriggerEnter(*castleTrigger);
         }},
        {"a brick striking the castle", ArenaSounds::CastleHit, true,
         [&] {
             EnemyCastle(50);
             Actor player = MakeActor("Player", UnitType::Player, EnemyType::None);
             Fill(player.pack, 1);
             Frames(1);
             player.pack->OnTriggerEnter(*castleTrigger);
             Seconds(0.3f);  // the brick's flight lands
         }},
        {"a castle falling", ArenaSounds::CastleFall, true,
         [&] {
             // The castle already stands at 0, so a single point of damage is enough to bring it
             // down.
             EnemyCastle(0)->GetDamage(1);
             Seconds(0.3f);
         }},
        {"a knock-down", ArenaSounds::KnockDown, true,
         [&] {
             Actor enemy = MakeActor("AI", UnitType::Enemy, EnemyType::Enemy1);
             Actor player = MakeActor("Player", UnitType::Player, EnemyType::None);
             engine::Collision hit;
             hit.gameObject = &player.pack->sceneObject();
             // Both stacks are empty, and since a tie goes against the player, it is the player
             // who is knocked down.
             enemy.pack->OnCollisionEnter(hit);
         }},
        {"falling into the water", ArenaSounds::Splash, false,
         [&] {
             Actor player = MakeActor("Player", UnitType::Player, EnemyType::None);
             engine::BoxCollider* water = Box(Make("Water"), true, "Water");
             player.pack->OnTriggerEnter(*water);
         }},
    };
    for (bool soundOn : {true, false}) {
        // The setting changes while the audio manager is running, so it has to take effect without
        // another Initialize.
        engine::Prefs::SetInt("SoundFxState", soundOn ? 1 : 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (soundOn ? "" : ", sound off"));
            std::vector<int> before = Plays();
            shaker.strengths.clear();
            c.act();
            std::vector<int> after = Plays();
            const int id = static_cast<int>(c.sound);
            // With the sound on, a lower bound is enough: a brick that the throwing case left in
            // the air may land during the next case and add a strike of its own.
            if (soundOn)
                EXPECT_GE(after[id], before[id] + 1);
            else
                EXPECT_EQ(after[id], before[id]) << "nothing is played with the sound switched off";
            // Expected alike in both rounds, so switching the sound off must leave the shakes as
            // they are.
            EXPECT_EQ(!shaker.strengths.empty(), c.shakes);
            for (float s : shaker.strengths) EXPECT_GT(s, 0.0f);
        }
    }
    // The shake is a vibration: the switch that stops the pulses stops it too.
    engine::Haptics::Get().SetEnabled(false);
    shaker.strengths.clear();
    // Index 5, counted from 0, is the knock-down, one of the cases that shake. Inserting a case
    // before it would run a different action here.
    cases[5].act();
    EXPECT_TRUE(shaker.strengths.empty());
    // Haptics is one shared object, so the switch is put back for whatever runs next.
    engine::Haptics::Get().SetEnabled(true);
}

TEST_F(FeedbackTest, EnemyThrowsIntoEnemyCastlesStayQuiet) {
    CastleController* castle = EnemyCastle(50);
    // EnemyCastle gives the castle to Enemy1, the thrower's own team. Another team makes it a
    // target.
    castle->enemyType = EnemyType::Enemy2;
    Actor enemy = MakeActor("AI", UnitType::Enemy, EnemyType::Enemy1);
    Fill(enemy.pack, 2);
    // Fill uses bricks from the player's pool, so their type is changed by hand to that of an
    // enemy's bricks.
    for (auto& b : enemy.pack->collectedObjects) b->collecableType = UnitType::Enemy;
    Frames(1);
    enemy.pack->OnTriggerEnter(*castleTrigger);
    Seconds(0.5f);
    // The two points lost prove that both bricks were thrown and landed; otherwise the silence
    // checked next could simply mean that nothing happened.
    EXPECT_EQ(castle->CastleHP, 48);
    EXPECT_EQ(audio->PlayCount(ArenaSounds::Throw), 0);
    EXPECT_EQ(audio->PlayCount(ArenaSounds::CastleHit), 0);
    EXPECT_TRUE(shaker.strengths.empty());
}
