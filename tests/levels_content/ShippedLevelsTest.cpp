// The shipped levels, booted headless from the real content the way the game boots: the manager
// scene, the loader, then the level chosen by the stored progress.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "arena/ArenaEvents.h"
#include "arena/ArenaTypes.h"
#include "arena/BackpackController.h"
#include "arena/BrickPlacer.h"
#include "arena/BridgeControl.h"
#include "arena/ButtonController.h"
#include "arena/CastleController.h"
#include "arena/CollectableController.h"
#include "arena/CollectableHolder.h"
#include "arena/CollectableSpawner.h"
#include "arena/IngameManager.h"
#include "characters/AiMovement.h"
#include "characters/CharactersTypes.h"
#include "characters/PlayerMovement.h"
#include "characters/RespawnController.h"
#include "economy/EconomyTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/audio/Audio.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Content.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/physics/LayerCollisionSettings.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiTypes.h"
#include "engine/vcam/CameraBrain.h"
#include "framework/FrameworkTypes.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "levels/LevelManager.h"
#include "levels/LevelsTypes.h"
#include "menus/MenusTypes.h"
#include "presentation/camera/CameraTypes.h"
#include "presentation/effects/ColorController.h"
#include "presentation/effects/EffectsTypes.h"
#include "presentation/effects/ParticleSystemController.h"
#include "presentation/effects/RotateAnimation.h"
#include "presentation/effects/SimpleRotator.h"
#include "presentation/effects/SineMoveAnimation.h"
#include "presentation/effects/SpriteGlow.h"
#include "services/ServicesTypes.h"
#include "services/audio/AudioManagerTypes.h"
#include "services/input/InputTypes.h"
#include "support/TestWorld.h"
#include "tools/UtilityTypes.h"
#include "tools/debugger/DebuggerTypes.h"

namespace {

using namespace Tandrix::Managers::Events;

// At this step a one-second run is about sixty world steps. Every timed wait in the level tests
// uses it, so the margins in their checks are measured in steps of about 17 ms.
constexpr float kFrame = 1.0f / 60.0f;
// Bits 0 and 4 give a mask of 17. With water included, a ray over the sea reports the water's own
// tag instead of "", which is why the bridge check has to reject both answers.
constexpr int kGroundMask = (1 << 0) | (1 << 4);  // ground and water, as the floor rays see them
// TeamTag indexes this with the integer value of EnemyType and does no range check, so the order
// must follow that enum and a team value above 3 would read past the end.
const char* const kIslandTags[] = {"IslandPlayer", "IslandEnemy", "IslandE2", "IslandE3"};

// Has to run before a scene or asset is loaded, so that the component types named in the content
// are known. It runs again for each fixture instance and in the level list test, so the calls
// repeat within one process.
void RegisterEverything() {
    engine::RegisterRenderTypes();
    engine::RegisterAnimTypes();
    engine::RegisterPhysicsTypes();
    engine::RegisterAudioTypes();
    engine::RegisterUiTypes();
    engine::RegisterVcamTypes();
    Tandrix::RegisterFrameworkTypes();
    Tandrix::Utility::RegisterUtilityTypes();
    Tandrix::Utility::Debugger::RegisterDebuggerTypes();
    Tandrix::RegisterServicesTypes();
    Tandrix::Managers::RegisterAudioManagerTypes();
    RegisterInputTypes();
    RegisterLevelsTypes();
    RegisterArenaTypes();
    RegisterEconomyTypes();
    RegisterMenusTypes();
    RegisterEffectsTypes();
    RegisterCharactersTypes();
    RegisterCameraTypes();
}

// Level scenes of the build list, in order ("scenes/Level01.scene.json", ...).
std::vector<std::string> BuiltLevels() {
    // The root is set here as well as in the fixture because GoogleTest evaluates the suite's
    // parameter range before it constructs any fixture, and the build list is read from that root.
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    std::vector<std::string> out;
    for (const std::string& p : engine::Content::ReadBuildList()) {
        const std::string name = engine::Content::SceneNameFromPath(p);
        // rfind with start position 0 is a prefix test. "Level01" is kept and "ManagerScene" is
        // dropped; "LevelLoaderScene" shares the prefix, so it has to be excluded by its full
        // name.
        if (name.rfind("Level", 0) == 0 && name != "LevelLoaderScene") out.push_back(p);
    }
    return out;
}

// Tallies bus events by name. The tests read it through operator[], which creates a missing entry
// as 0, so an event that never fired compares equal to 0 without a separate lookup.
struct Counter {
    std::map<std::string, int> counts;
    void Success(EventArgs*) { ++counts["LevelSuccess"]; }
    void Fail(EventArgs*) { ++counts["LevelFail"]; }
    void Tower(EventArgs*) { ++counts["TowerDestroyed"]; }
    void Loaded(EventArgs*) { ++counts["LevelLoaded"]; }
};

// A fresh profile whose stored progress selects one level, booted through the manager scene.
class ShippedLevel : public ::testing::TestWithParam<int> {
protected:
    ShippedLevel() {
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string, and afterwards it holds the real path. On failure folder_ stays empty, which the
        // destructor checks before it deletes anything.
        std::string pattern = (std::filesystem::temp_directory_path() / "levels-content-XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
        // The profile folder is switched before Boot stores its progress value, so each test
        // starts from an empty profile of its own.
        engine::Profile::SetFolder(folder_);
        engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
        engine::SetConsoleLogging(false);
        RegisterEverything();
        // The fixed seed makes whatever draws from the world's random source repeat from run to
        // run.
        world_.random().InitState(77);
    }
    // This body runs before the members are destroyed, so the world still exists while the profile
    // folder is removed. The error_code overload of remove_all reports a failed delete through ec
    // instead of throwing, and that result is ignored.
    ~ShippedLevel() override {
        engine::SetConsoleLogging(true);
        engine::Profile::ClearFolder();
        std::error_code ec;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
    }

    // Boots to the level with build order `index` and waits until the loader scene is gone.
    void Boot(int index) {
        levelPath_ = BuiltLevels().at(static_cast<size_t>(index));
        levelName_ = engine::Content::SceneNameFromPath(levelPath_);
        // The first pass plays the list 0..N-1 in order, so progress i is level i.
        engine::Prefs::SetInt("Level", index);
        // The stored progress must be written before this load, because the boot reads it to
        // choose the level. The wait that follows gives the manager scene up to two seconds to
        // create the bus the handlers below need.
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        ASSERT_TRUE(world_.RunUntil([] { return EventRunner::Bus() != nullptr; }, 2, kFrame));
        EventManager* bus = EventRunner::Bus();
        // The handlers go on the bus before the wait for the level, so the LevelLoaded raised
        // during loading is counted. Registering after that wait would leave the count at 0 where
        // the first test expects 1.
        bus->Register(EventTypes::LevelSuccess, EventHandler::Of(&events_, &Counter::Success));
        bus->Register(EventTypes::LevelFail, EventHandler::Of(&events_, &Counter::Fail));
        bus->Register(ArenaEvents::TowerDestroyed, EventHandler::Of(&events_, &Counter::Tower));
        bus->Register(EventTypes::LevelLoaded, EventHandler::Of(&events_, &Counter::Loaded));
        // Both conditions are needed: while the level is already present the loader scene can
        // still be there, and the tests should begin only after it has gone. The limit is ten
        // seconds of world time.
        ASSERT_TRUE(world_.RunUntil(
            [&] { return world_.FindScene(levelName_) && !world_.FindScene("LevelLoaderScene"); }, 10,
            kFrame))
            << levelName_ << " did not load; log: " << Errors();
        manager_ = IngameManager::Instance();
        ASSERT_NE(manager_, nullptr) << levelName_ << " has no IngameManager";
    }

    // Puts each captured error on its own indented line for use in failure messages; with no
    // errors the result is empty.
    std::string Errors() const {
        std::string s;
        for (auto& e : log_.errors()) s += "\n  " + e;
        return s;
    }

    // Collects the components of one type that belong to the booted level. Matching on the scene
    // name drops objects from other loaded scenes and objects with no scene. The list is built
    // anew on each call, so it reflects the objects present at that moment.
    template <class T>
    std::vector<T*> InLevel() {
        std::vector<T*> out;
        for (T* c : world_.FindObjectsOfType<T>(true))
            if (c->sceneObject().scene() && c->sceneObject().scene()->name() == levelName_) out.push_back(c);
        return out;
    }

    // The tag of the ground right below a point, or "" over nothing.
    static std::string GroundTag(engine::Vector3 p) {
        engine::RaycastHit hit;
        // The ray starts 0.14 above the point, so a point lying exactly on a floor still begins
        // above it and hits after 0.14. With a length of 10 it reaches 9.86 below the point;
        // ground deeper than that counts as nothing.
        if (!engine::Physics::Raycast(p + engine::Vector3{0, 0.14f, 0}, {0, -1, 0}, hit, 10.0f, kGroundMask))
            return "";
        return hit.collider->sceneObject().tag();
    }

    static std::string TeamTag(EnemyType e) { return kIslandTags[static_cast<int>(e)]; }

    // Returns the first castle with the given enemyType, or nullptr when the level has none for
    // that team. EnemyType::None selects the player's castle.
    CastleController* CastleOf(EnemyType e) {
        for (CastleController* c : InLevel<CastleController>())
            if (c->enemyType == e) return c;
        return nullptr;
    }

    // Compares x and z only, so the height of the point does not matter, and the edges count as
    // inside. For a box spanning x from 2 to 4, x = 4 passes and x = 4.1 fails. The bounds are
    // axis-aligned, so a turned collider is judged by its enclosing box.
    static bool Inside(const engine::Collider& c, engine::Vector3 p) {
        engine::Bounds b = c.bounds();
        return p.x >= b.min().x && p.x <= b.max().x && p.z >= b.min().z && p.z <= b.max().z;
    }

    std::string folder_;
    // Declared before world_, so it is constructed first and destroyed last; errors logged while
    // the world is being built or torn down still find the capture in place.
    engine::LogCapture log_;
    test::OwnedWorld world_;
    Counter events_;
    // Null until Boot has found the level's manager; the tests use it only after checking that
    // Boot did not fail.
    IngameManager* manager_ = nullptr;
    std::string levelPath_, levelName_;
};

TEST_P(ShippedLevel, LoadsAndRunsTwentySecondsWithoutErrors) {
    Boot(GetParam());
    // A failed ASSERT inside Boot returns from Boot alone, not from the test. This check stops the
    // test there, before manager_ is used while still null.
    if (HasFatalFailure()) return;
    EXPECT_EQ(events_.counts["LevelLoaded"], 1);
    // The test raises no LevelStart itself, so these twenty seconds cover a level that has been
    // loaded and then left without a first touch.
    world_.RunSeconds(20.0f, kFrame);
    EXPECT_TRUE(log_.errors().empty()) << levelName_ << ":" << Errors();
    EXPECT_EQ(events_.counts["LevelFail"], 0) << levelName_;
}

TEST_P(ShippedLevel, ArenaManagerFindsIslandsBridgesCastlesAndHolders) {
    Boot(GetParam());
    if (HasFatalFailure()) return;
    // The checks below look at results of start-up, such as a brick on every holder, so the level
    // gets a second to run first.
    world_.RunSeconds(1.0f, kFrame);
    const IngameManager& m = *manager_;

    // Islands: one floor per team, each tagged for its team, all painted with the same floor.
    std::set<std::string> floorTags;
    // This must stop the test when the list is empty, because the loop compares each floor with
    // front().
    ASSERT_FALSE(m._island.empty());
    for (auto& floor : m._island) {
        ASSERT_TRUE(floor) << levelName_;
        floorTags.insert(floor->sceneObject().tag());
        EXPECT_EQ(floor->sharedMaterial(), m._island.front()->sharedMaterial());
    }
    // The set drops repeated tags, so equal sizes prove that each floor has its own. Four floors
    // with two tagged "IslandE2" would give three tags against four floors.
    EXPECT_EQ(floorTags.size(), m._island.size()) << levelName_ << ": two floors share a team tag";
    EXPECT_TRUE(floorTags.count("IslandPlayer")) << levelName_;

    // One castle per island team, standing, showing a full fill; the player's heal pad heals it.
    std::vector<CastleController*> castles = InLevel<CastleController>();
    EXPECT_EQ(castles.size(), m._island.size()) << levelName_;
    for (CastleController* c : castles) {
        EXPECT_TRUE(c->sceneObject().CompareTag("Castle"));
        EXPECT_GE(c->CastleHP, 1);
        ASSERT_TRUE(c->castleMesh && c->castleMesh->material());
        EXPECT_FLOAT_EQ(c->castleMesh->material()->GetFloat("_FillAmount"), 1.0f);
        ASSERT_TRUE(c->CastleCrash);
        // The ruins object stays inactive while the castle stands; the felling test checks the
        // opposite after the last hit.
        EXPECT_FALSE(c->CastleCrash->activeSelf()) << "ruins show before the fall";
        EXPECT_TRUE(c->activateRing);
        // The count above only compares totals. This ties each castle to a team whose floor is
        // really present in the level.
        EXPECT_TRUE(floorTags.count(TeamTag(c->enemyType))) << levelName_;
    }
    std::vector<ButtonController*> pads = InLevel<ButtonController>();
    // Fatal on purpose, since the lines after it read pads[0].
    ASSERT_EQ(pads.size(), 1u) << levelName_ << ": only the player's island has a heal pad";
    ASSERT_TRUE(pads[0]->attachedCastle);
    EXPECT_EQ(pads[0]->attachedCastle->castleType, UnitType::Player);
    EXPECT_TRUE(pads[0]->sceneObject().CompareTag("HealButton"));

    // Holders: every grid belongs to one team, lies on that team's island and has a brick out.
    std::vector<CollectableSpawner*> grids = InLevel<CollectableSpawner>();
    EXPECT_EQ(grids.size(), castles.size());
    for (CollectableSpawner* g : grids) {
        ASSERT_FALSE(g->_holders.empty());
        // The first holder sets the team for the whole grid, and the loop then holds the others to
        // it, so a single stray holder from another team is caught.
        const EnemyType team = g->_holders.front()->enemyType;
        for (auto& h : g->_holders) {
            ASSERT_TRUE(h);
            EXPECT_EQ(h->enemyType, team);
            EXPECT_TRUE(h->sceneObject().CompareTag("Collectable"));
            EXPECT_TRUE(h->activeCollectable) << levelName_ << ": holder without a brick";
            EXPECT_EQ(GroundTag(h->transform().position()), TeamTag(team)) << levelName_;
        }
        CastleController* own = CastleOf(team);
        ASSERT_NE(own, nullptr);
        // The link is checked from the castle's side: the castle of the holders' team must refer
        // to this very grid, not merely to some grid.
        EXPECT_EQ(own->collectableSpawner.get(), g);
    }

    // Bridges: steps with slots, poles at the start values, every step over solid ground, and
    // both ends on the islands of the teams the bridge joins.
    std::vector<BridgeControl*> bridges;
    // Levels come in two layouts. Multi-island levels describe each bridge with the two teams it
    // joins, while the others have plain bridges from the player's island to the enemy's. Both
    // branches fill the same list, so the step and pole checks after them are written once.
    if (m.multiIsland) {
        ASSERT_GE(m.multigameBridges.size(), 3u) << levelName_;
        for (auto& spec : m.multigameBridges) {
            ASSERT_TRUE(spec.bridge);
            ASSERT_EQ(spec.EnemyTypes.size(), 2u);
            ASSERT_EQ(spec.directionRef.size(), 2u);
            BridgeControl& b = *spec.bridge;
            bridges.push_back(&b);
            // Index 0 of EnemyTypes is the team at Enterence and index 1 the team at Exit.
            // directionRef follows the same order, so swapping one list without the other breaks
            // the checks below.
            EXPECT_EQ(GroundTag(b.Enterence->position()), TeamTag(spec.EnemyTypes[0])) << levelName_;
            EXPECT_EQ(GroundTag(b.Exit->position()), TeamTag(spec.EnemyTypes[1])) << levelName_;
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(spec.directionRef[i]);
                EXPECT_EQ(GroundTag(spec.directionRef[i]->position()), TeamTag(spec.EnemyTypes[i]));
                // A team's gate leads to the far team's tower point, inside that castle's trigger.
                const BridgeControl::TypeGate& gate = b.GateInfos.at(b.GetGateInfo(spec.EnemyTypes[i]));
                // GetGateInfo gives an index into GateInfos. The at() call throws when it lies
                // outside the list, and this line catches an index that is in range but belongs to
                // another team's gate.
                EXPECT_EQ(gate.EnemyTypes, spec.EnemyTypes[i]);
                // 1 - i picks the other end of the bridge: i = 0 looks up the team at index 1, and
                // i = 1 the team at index 0.
                CastleController* far = CastleOf(spec.EnemyTypes[1 - i]);
                ASSERT_TRUE(far && gate.towerPos);
                EXPECT_TRUE(Inside(*far->GetComponent<engine::Collider>(), gate.towerPos->position()))
                    << levelName_;
            }
        }
    } else {
        ASSERT_GE(m.bridges.size(), 1u);
        ASSERT_LE(m.bridges.size(), 3u);
        for (auto& b : m.bridges) {
            ASSERT_TRUE(b);
            bridges.push_back(b.get());
            EXPECT_EQ(GroundTag(b->Enterence->position()), "IslandPlayer") << levelName_;
            EXPECT_EQ(GroundTag(b->Exit->position()), "IslandEnemy") << levelName_;
        }
        ASSERT_GE(m.aiDirectionPos.size(), 4u);
        for (auto& p : m.aiDirectionPos) EXPECT_TRUE(p);
        ASSERT_TRUE(m.playerDirectionPos && m.AITowerPos && m.PlayerTowerPos);
        // AITowerPos lies at the enemy's castle and PlayerTowerPos at the player's, so each is
        // named after the owner of the castle, not after the side that walks to it.
        EXPECT_TRUE(
            Inside(*CastleOf(EnemyType::Enemy1)->GetComponent<engine::Collider>(), m.AITowerPos->position()));
        EXPECT_TRUE(Inside(*CastleOf(EnemyType::None)->GetComponent<engine::Collider>(),
                           m.PlayerTowerPos->position()));
    }
    // Counts the steps over all bridges for the comparison with the manager's collision list after
    // the loop.
    size_t steps = 0;
    for (BridgeControl* b : bridges) {
        ASSERT_FALSE(b->_placers.empty());
        EXPECT_FALSE(b->poles.empty());
        for (auto& pole : b->poles) {
            // Before any brick is placed the pole shader shows no player share and a full enemy
            // share.
            EXPECT_FLOAT_EQ(pole->material()->GetFloat("_PlayerAmount"), 0.0f);
            EXPECT_FLOAT_EQ(pole->material()->GetFloat("_EnemyAmount"), 1.0f);
        }
        for (auto& p : b->_placers) {
            ASSERT_TRUE(p);
            // The step must point back to the bridge that lists it; a step copied from another
            // bridge would keep the old reference and fail here.
            EXPECT_EQ(p->_bridgeControl.get(), b);
            EXPECT_TRUE(p->sceneObject().CompareTag("Bridge"));
            ASSERT_FALSE(p->brickHolder.empty());
            for (auto& slot : p->brickHolder) EXPECT_TRUE(slot.brickPos && slot.brickPos->GetChild(0));
            // GroundTag gives "" where the ray hits nothing and "Water" over the sea, so it takes
            // both checks to show that there is solid ground under the step.
            EXPECT_FALSE(GroundTag(p->transform().position()).empty())
                << levelName_ << ": a step over the water";
            EXPECT_NE(GroundTag(p->transform().position()), "Water") << levelName_;
        }
        steps += b->_placers.size();
    }
    // The list is shared by all bridges, so its size has to equal the sum: two bridges of 10 steps
    // need 20 entries. A step that registers twice or not at all changes the total.
    EXPECT_EQ(m.ALlCollision.size(), steps) << levelName_ << ": every step registers its solid box";
    EXPECT_TRUE(log_.errors().empty()) << Errors();
}

TEST_P(ShippedLevel, FellingTheEnemyCastlesWinsOnce) {
    Boot(GetParam());
    if (HasFatalFailure()) return;
    world_.RunSeconds(0.5f, kFrame);
    for (CastleController* c : InLevel<CastleController>()) {
        if (c->castleType != UnitType::Enemy) continue;
        // The hit points are copied into n before the first hit, because CastleHP may change as
        // damage lands. The loop deals n + 1 hits of 1, so a castle with 5 points takes six, and
        // the surplus hit must not raise a second win.
        for (int i = 0, n = c->CastleHP; i <= n; ++i) c->GetDamage(1);
        // The fall gets half a second before its results, the done flag and the visible ruins, are
        // checked.
        world_.RunSeconds(0.5f, kFrame);
        EXPECT_TRUE(c->done) << levelName_;
        EXPECT_TRUE(c->CastleCrash->activeInHierarchy()) << levelName_ << ": no ruins";
        // Once the level is won the remaining castles are left alone, so the test does not require
        // every enemy castle to fall before the success event.
        if (events_.counts["LevelSuccess"]) break;
    }
    EXPECT_EQ(events_.counts["LevelSuccess"], 1) << levelName_;
    EXPECT_EQ(events_.counts["LevelFail"], 0);
    // The tower event is required only on multi-island levels; the other layout may win without
    // raising it.
    if (manager_->multiIsland) {
        EXPECT_GE(events_.counts["TowerDestroyed"], 1);
    }
    // Runs on past the win so that errors from whatever follows it also reach the log check.
    world_.RunSeconds(2.0f, kFrame);
    EXPECT_TRUE(log_.errors().empty()) << levelName_ << ":" << Errors();
}

// The level's look: a background gradient driven from a palette, decorations that move, and none
// of them in the way of play.
TEST_P(ShippedLevel, BackgroundGradientAndDecorationsStayOutOfPlay) {
    Boot(GetParam());
    if (HasFatalFailure()) return;

    std::vector<ColorController*> backgrounds = InLevel<ColorController>();
    ASSERT_EQ(backgrounds.size(), 1u) << levelName_;
    ColorController& bg = *backgrounds[0];
    engine::SceneObject& bgObject = bg.sceneObject();
    EXPECT_EQ(bgObject.name, "Background");
    auto* filter = bgObject.GetComponent<engine::MeshFilter>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->primitive, engine::PrimitiveType::Quad);
    auto* renderer = bgObject.GetComponent<engine::MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->sharedMaterial());
    engine::Material& mat = *renderer->sharedMaterial();
    EXPECT_TRUE(mat.HasProperty("_TopColor") && mat.HasProperty("_BottomColor")) << levelName_;
    // Compares addresses, not contents: a controller holding an equal copy of the material would
    // change colours that are never drawn.
    EXPECT_EQ(bg.backgroundMat.get(), &mat) << "the controller must drive the material the renderer draws";
    ASSERT_TRUE(bg.colorPalette);
    EXPECT_GE(bg.colorPalette->colors.size(), 2u);

    // Every effect object, and all below it, is collider-free.
    std::vector<engine::SceneObject*> decorations;
    // The auto parameter lets one lambda accept the vectors of five different component types. It
    // also reports a kind the level lacks, since the motion checks below take the front element of
    // some of these lists.
    auto collect = [&](auto list, const char* kind) {
        EXPECT_FALSE(list.empty()) << levelName_ << " has no " << kind;
        for (auto* b : list) decorations.push_back(&b->sceneObject());
    };
    collect(InLevel<Tandrix::Utility::SimpleRotator>(), "SimpleRotator");
    collect(InLevel<RotateAnimation>(), "RotateAnimation");
    collect(InLevel<SineMoveAnimation>(), "SineMoveAnimation");
    collect(InLevel<SpriteGlow>(), "SpriteGlow");
    collect(InLevel<ParticleSystemController>(), "ParticleSystemController");
    decorations.push_back(&bgObject);
    // An object carrying several of the effects appears in the list several times, which only
    // repeats its check.
    for (engine::SceneObject* d : decorations)
        EXPECT_TRUE(d->GetComponentsInChildren<engine::Collider>(true).empty())
            << levelName_ << ": decoration " << d->name << " has a collider";

    // They move once the level runs, within their authored ranges.
    Tandrix::Utility::SimpleRotator* rotator = InLevel<Tandrix::Utility::SimpleRotator>().front();
    SineMoveAnimation* buoy = InLevel<SineMoveAnimation>().front();
    SpriteGlow* glow = InLevel<SpriteGlow>().front();
    // The starting poses are taken before the world runs, since the checks below compare them with
    // the poses one second later.
    const engine::Quaternion rotation0 = rotator->transform().localRotation();
    const engine::Vector3 buoy0 = buoy->transform().localPosition();
    world_.RunSeconds(1.0f, kFrame);
    // Angle returns the smallest angle between two rotations, from 0 to 180 degrees. A rotator
    // doing almost a whole turn per second would read as nearly still, so a change of speed in the
    // content can fail this check.
    EXPECT_GT(engine::Quaternion::Angle(rotation0, rotator->transform().localRotation()), 10.0f)
        << rotator->sceneObject().name << " does not turn";
    const engine::Vector3 buoy1 = buoy->transform().localPosition();
    EXPECT_GT(engine::Vector3::Distance(buoy0, buoy1), 0.001f) << "the buoy does not bob";
    // The two end points may be authored in either order, hence min and max; the 1e-4 allows for
    // float rounding at the ends.
    EXPECT_GE(buoy1.y, std::min(buoy->startPos.y, buoy->endPos.y) - 1e-4f);
    EXPECT_LE(buoy1.y, std::max(buoy->startPos.y, buoy->endPos.y) + 1e-4f);
    const engine::Vector3 glint = glow->Glow->transform().position();
    const float sweep = engine::Vector3::Distance(glow->StartPos->position(), glow->FinPos->position());
    EXPECT_GT(engine::Vector3::Distance(glint, glow->StartPos->position()), 0.01f)
        << "the glint does not sweep";
    // Being closer to the end than the full sweep shows movement in the right direction. With a
    // sweep of 2, a glint 0.5 along is 1.5 from the end and passes; one that moved 0.5 the other
    // way would be 2.5 away.
    EXPECT_LT(engine::Vector3::Distance(glint, glow->FinPos->position()), sweep);
    for (RotateAnimation* r : InLevel<RotateAnimation>()) {
        const float z = r->transform().localEulerAngles().z;
        // Euler angles come back from 0 to 360, so a swing to the negative side reads as a large
        // value. 350 becomes -10, which fits a swing between -10 and 10; without this step it
        // would break the limit.
        const float signedZ = z > 180 ? z - 360 : z;
        EXPECT_LE(std::fabs(signedZ), std::max(std::fabs(r->from.z), std::fabs(r->to.z)) + 0.01f);
    }
    // The palette drives what the renderer shows.
    const engine::Color top = mat.GetColor("_TopColor");
    EXPECT_FLOAT_EQ(top.r, bg.bgTopColor.r);
    EXPECT_FLOAT_EQ(top.b, bg.bgTopColor.b);

    // Every castle's ring is drawn, and its ruins reveal their scorch mark once the dust clears.
    CastleController* castle = CastleOf(EnemyType::Enemy1);
    ASSERT_NE(castle, nullptr);
    for (CastleController* c : InLevel<CastleController>())
        EXPECT_TRUE(c->activateRing->sprite) << levelName_;
    // The search includes inactive objects because the ruins are still switched off at this point.
    auto* reveal = castle->CastleCrash->GetComponentInChildren<ParticleSystemController>(true);
    ASSERT_TRUE(reveal && reveal->spriteRenderer);
    EXPECT_FALSE(reveal->spriteRenderer->enabled());
    // Switches the ruins on directly instead of dealing damage, so the reveal is tested without
    // the castle falling or the level being won.
    castle->CastleCrash->SetActive(true);
    world_.RunSeconds(1.0f, kFrame);
    EXPECT_FALSE(reveal->spriteRenderer->enabled()) << "revealed before the dust cleared";
    world_.RunSeconds(1.0f, kFrame);
    // The mark was still hidden one second after activation and must show after two, so the reveal
    // time in the content has to lie between those two moments.
    EXPECT_TRUE(reveal->spriteRenderer->enabled());
    EXPECT_TRUE(log_.errors().empty()) << levelName_ << ":" << Errors();
}

// A brick knocked off a stack lands on the island, lies still, and goes back to the pool to be
// handed out and collected again.
TEST_P(ShippedLevel, ADroppedBrickLandsOnTheFloorAndComesBack) {
    Boot(GetParam());
    if (HasFatalFailure()) return;
    world_.RunSeconds(0.5f, kFrame);
    engine::Collider* floor = nullptr;
    for (auto& f : manager_->_island)
        if (f->sceneObject().CompareTag("IslandPlayer")) floor = f->GetComponent<engine::Collider>();
    ASSERT_NE(floor, nullptr);
    const float floorTop = floor->bounds().max().y;
    CollectableHolder* holder = nullptr;
    // Takes a holder of the player's team that has a brick out and lets it be picked; if several
    // qualify, the last one found is used.
    for (CollectableHolder* h : InLevel<CollectableHolder>())
        if (h->enemyType == EnemyType::None && h->activeCollectable && h->canpick) holder = h;
    ASSERT_NE(holder, nullptr) << levelName_;
    // This empties the holder and starts its refill time, so the waits below add up from here: 2.5
    // s, then 2.0 s, then 1.2 s.
    engine::SceneObject* brick = holder->GetCollectable(UnitType::Player, EnemyType::None);
    ASSERT_NE(brick, nullptr);
    auto* controller = brick->GetComponent<CollectableController>();
    const engine::Vector3 centre = floor->bounds().center;
    // The brick is placed one unit above the middle of the floor before Drop, so it falls from a
    // known height, well away from the edges.
    brick->transform().SetPosition({centre.x, floorTop + 1.0f, centre.z});
    controller->Drop();

    world_.RunSeconds(2.5f, kFrame);  // before it shrinks away
    ASSERT_TRUE(brick->activeSelf());
    const engine::Vector3 at = brick->transform().position();
    // Together with the next line this keeps the brick's origin within half a unit above the
    // floor's top, which tells a brick at rest from one that sank or hangs in the air.
    EXPECT_GT(at.y, floorTop) << levelName_ << ": the brick fell through the floor";
    EXPECT_LT(at.y, floorTop + 0.5f) << levelName_ << ": the brick does not lie on the floor";
    EXPECT_EQ(GroundTag(at), "IslandPlayer") << levelName_;
    EXPECT_LT(controller->rb->velocity().magnitude(), 0.3f) << "the brick has not come to rest";
    // The trigger that backpacks and castles meet is still the brick's first collider.
    auto* trigger = brick->GetComponent<engine::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());
    EXPECT_TRUE(brick->CompareTag("Collectable"));
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(9, 8)) << "loose bricks would trip characters";

    world_.RunSeconds(2.0f, kFrame);
    // 4.5 s after the drop the brick must be inactive, which is how a pooled brick waits to be
    // used again.
    EXPECT_FALSE(brick->activeSelf()) << "the dropped brick never went back to the pool";
    // The body has to be kinematic again, or physics would go on moving the brick when it is
    // handed out the next time.
    EXPECT_TRUE(controller->rb->isKinematic());
    world_.RunSeconds(1.2f, kFrame);  // the holder hands out a fresh brick 5 s after it was emptied
    // At this point 5.7 s have passed since the holder was emptied, which leaves 0.7 s over its 5
    // s refill. The brick may be the same object or another from the pool; the checks hold for
    // either.
    engine::SceneObject* again = holder->GetCollectable(UnitType::Player, EnemyType::None);
    ASSERT_NE(again, nullptr) << levelName_;
    EXPECT_TRUE(again->GetComponent<CollectableController>()->rb->isKinematic());
    EXPECT_TRUE(log_.errors().empty()) << levelName_ << ":" << Errors();
}

// Computer characters still fill their stacks with solid bricks about, and a companion, where a
// level has one, works for the player's team.
TEST_P(ShippedLevel, ComputerCharactersCollectAndCompanionsJoinThePlayersTeam) {
    Boot(GetParam());
    if (HasFatalFailure()) return;
    // Kept by hand: adding a companion to a level or removing one means changing this set too,
    // since the count below must be exactly 1 for the listed names and 0 for the others.
    static const std::set<std::string> kCompanionLevels = {"Level03", "Level06", "Level08", "Level12",
                                                           "Level15", "Level18", "Level20"};
    EventRunner::LevelStart();  // the first touch, which sets every character going
    std::vector<AiMovement*> companions, enemies;
    // The conditional yields a reference to one of the two vectors, so push_back goes straight
    // into the chosen one.
    for (AiMovement* ai : InLevel<AiMovement>())
        (ai->sceneObject().CompareTag("Companion") ? companions : enemies).push_back(ai);
    EXPECT_EQ(companions.size(), kCompanionLevels.count(levelName_) ? 1u : 0u) << levelName_;
    EXPECT_FALSE(enemies.empty());

    CollectableSpawner* playerGrid = nullptr;
    for (CollectableSpawner* g : InLevel<CollectableSpawner>())
        if (g->_holders.front()->enemyType == EnemyType::None) playerGrid = g;
    ASSERT_NE(playerGrid, nullptr);
    // Matches by owning object, not by collider, so any collider of the character counts; empty
    // references in the list are skipped.
    auto listed = [](const std::vector<engine::Ref<engine::Collider>>& list, const engine::SceneObject& o) {
        return std::any_of(list.begin(), list.end(), [&](auto& c) { return c && &c->sceneObject() == &o; });
    };
    // On levels without a companion this loop does nothing, and only the brick count below is
    // tested.
    for (AiMovement* c : companions) {
        engine::SceneObject& o = c->sceneObject();
        EXPECT_EQ(c->charactertype, UnitType::Player);
        EXPECT_EQ(c->enemyType, EnemyType::None);
        auto* pack = o.GetComponent<BackpackController>();
        ASSERT_NE(pack, nullptr);
        EXPECT_TRUE(pack->Companion);
        EXPECT_EQ(pack->_unitType, UnitType::Player);
        EXPECT_EQ(c->_collectableSpawner.get(), playerGrid) << "the companion collects on the player's grid";
        auto* respawn = o.GetComponent<RespawnController>();
        ASSERT_TRUE(respawn && respawn->SpawnPos);
        EXPECT_EQ(GroundTag(respawn->SpawnPos->position()), "IslandPlayer");
        // No frame has run since LevelStart, so this is the companion's starting place and not
        // somewhere it has walked to.
        EXPECT_EQ(GroundTag(o.transform().position()), "IslandPlayer");
        // The companion has to be in the player's collision list and absent from the AI one, so
        // that bridge steps treat it as a member of the player's team.
        EXPECT_TRUE(listed(manager_->PlayerCollisions, o))
            << "steps would not block the companion for rivals";
        EXPECT_FALSE(listed(manager_->AICollisions, o));
        // Its way over: a gate of the player's team on some bridge, ending at an enemy castle.
        if (manager_->multiIsland) {
            EXPECT_NE(manager_->GetBridge(EnemyType::None), nullptr);
        } else {
            ASSERT_TRUE(manager_->AITowerPos);
            EXPECT_TRUE(Inside(*CastleOf(EnemyType::Enemy1)->GetComponent<engine::Collider>(),
                               manager_->AITowerPos->position()));
        }
    }

    std::map<AiMovement*, int> most;
    // Samples every half second for 20 s and keeps the highest count per character. Stacks are
    // emptied again as bricks are used, so a single look at the end could show 0 for a character
    // that had collected well.
    for (int i = 0; i < 40; ++i) {
        world_.RunSeconds(0.5f, kFrame);
        for (AiMovement* ai : InLevel<AiMovement>())
            most[ai] = std::max(most[ai], ai->backPack->NumberOfBrick());
    }
    for (auto& [ai, n] : most)
        EXPECT_GT(n, 0) << levelName_ << ": " << ai->sceneObject().name << " never picked up a brick";
    EXPECT_TRUE(log_.errors().empty()) << levelName_ << ":" << Errors();
}

// Range leaves out its upper end, so N levels give the parameters 0 to N-1, the same numbers Boot
// stores as progress. The name generator labels each case with its scene name, which must
// therefore be unique.
INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Range(0, static_cast<int>(BuiltLevels().size())),
                         [](const ::testing::TestParamInfo<int>& level) {
                             return engine::Content::SceneNameFromPath(BuiltLevels().at(level.param));
                         });

// The level list asset and the build list name the same levels, and enough of them ramp from one
// rival to three.
TEST(ShippedLevelList, MatchesTheBuildListAndRampsUp) {
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    engine::LogCapture log;
    test::OwnedWorld world;
    RegisterEverything();
    // The cast gives nullptr when the asset is of another type, and the assertion stops the test
    // before the scene list is read.
    auto* levels =
        dynamic_cast<LevelManager*>(engine::AssetDatabase::Get().LoadAsset("assets/LevelManager.asset.json"));
    ASSERT_NE(levels, nullptr);
    std::vector<std::string> listed;
    for (auto& s : levels->scenes) listed.push_back(s.scenePath);
    // Vector equality covers the order as well as the paths. Order matters because the level tests
    // treat a position in the build list as the stored progress value.
    EXPECT_EQ(listed, BuiltLevels());
    EXPECT_GE(listed.size(), 8u);
    for (const std::string& p : listed) EXPECT_TRUE(engine::Content::Exists(p)) << p;
}

}  // namespace

namespace {

// The layer pairs content sets for the pooled bricks: applied as given, or not at all when an
// entry names a layer that does not exist.
class LayerSettings : public test::WorldTest {};

TEST_F(LayerSettings, AppliesEveryPairOrNoneOnABadEntry) {
    engine::RegisterPhysicsTypes();
    auto* settings = Make("Settings")->AddComponent<engine::LayerCollisionSettings>();
    // A pair has no direction: {9, 8} is given here and asked for below as (8, 9). {9, 9} makes a
    // layer ignore itself, so loose bricks do not push one another.
    settings->ignoredPairs = {{9, 8}, {9, 9}};
    settings->Apply();
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(8, 9));
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(9, 9));
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(9, 0)) << "the ground must still stop bricks";
    settings->Apply();  // again: nothing changes
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(8, 9));

    // The good pair comes first on purpose. If Apply set pairs while still checking the list, {3,
    // 4} would already be in force when {9, 32} is rejected; 32 is the first number past the last
    // layer, 31.
    settings->ignoredPairs = {{3, 4}, {9, 32}};
    try {
        settings->Apply();
        ADD_FAILURE() << "a layer outside 0-31 was accepted";
    } catch (const std::out_of_range& e) {
        // The message has to name the bad entry by its zero-based position, so the second pair is
        // reported as 1.
        EXPECT_NE(std::string(e.what()).find("ignoredPairs[1]"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(3, 4)) << "a bad list was half applied";
}

}  // namespace
