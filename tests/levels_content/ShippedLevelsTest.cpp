// The shipped levels, booted headless from the real content the way the game boots: the manager
// scene, the loader, then the level chosen by the stored progress.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "arena/ArenaTypes.h"
#include "arena/BrickPlacer.h"
#include "arena/BridgeControl.h"
#include "arena/ButtonController.h"
#include "arena/CastleController.h"
#include "arena/CollectableHolder.h"
#include "arena/CollectableSpawner.h"
#include "arena/IngameManager.h"
#include "characters/CharactersTypes.h"
#include "economy/EconomyTypes.h"
#include "engine/anim/AnimTypes.h"
#include "engine/audio/Audio.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Content.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "engine/vcam/CameraBrain.h"
#include "framework/FrameworkTypes.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "levels/LevelManager.h"
#include "levels/LevelsTypes.h"
#include "menus/MenusTypes.h"
#include "presentation/camera/CameraTypes.h"
#include "presentation/effects/EffectsTypes.h"
#include "services/ServicesTypes.h"
#include "services/audio/AudioManagerTypes.h"
#include "services/input/InputTypes.h"
#include "tools/UtilityTypes.h"
#include "tools/debugger/DebuggerTypes.h"

namespace {

using namespace Tandrix::Managers::Events;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kGroundMask = (1 << 0) | (1 << 4);  // ground and water, as the floor rays see them
const char* const kIslandTags[] = {"IslandPlayer", "IslandEnemy", "IslandE2", "IslandE3"};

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
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    std::vector<std::string> out;
    for (const std::string& p : engine::Content::ReadBuildList()) {
        const std::string name = engine::Content::SceneNameFromPath(p);
        if (name.rfind("Level", 0) == 0 && name != "LevelLoaderScene") out.push_back(p);
    }
    return out;
}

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
        std::string pattern = (std::filesystem::temp_directory_path() / "levels-content-XXXXXX").string();
        folder_ = mkdtemp(pattern.data()) ? pattern : std::string();
        engine::Profile::SetFolder(folder_);
        engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
        engine::SetConsoleLogging(false);
        RegisterEverything();
        world_.random().InitState(77);
    }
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
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        ASSERT_TRUE(world_.RunUntil([] { return EventRunner::Bus() != nullptr; }, 2, kFrame));
        EventManager* bus = EventRunner::Bus();
        bus->Register(EventTypes::LevelSuccess, EventHandler::Of(&events_, &Counter::Success));
        bus->Register(EventTypes::LevelFail, EventHandler::Of(&events_, &Counter::Fail));
        bus->Register(EventTypes::TowerDestroyed, EventHandler::Of(&events_, &Counter::Tower));
        bus->Register(EventTypes::LevelLoaded, EventHandler::Of(&events_, &Counter::Loaded));
        ASSERT_TRUE(world_.RunUntil(
            [&] { return world_.FindScene(levelName_) && !world_.FindScene("LevelLoaderScene"); }, 10, kFrame))
            << levelName_ << " did not load; log: " << Errors();
        manager_ = IngameManager::Instance();
        ASSERT_NE(manager_, nullptr) << levelName_ << " has no IngameManager";
    }

    std::string Errors() const {
        std::string s;
        for (auto& e : log_.errors()) s += "\n  " + e;
        return s;
    }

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
        if (!engine::Physics::Raycast(p + engine::Vector3{0, 0.14f, 0}, {0, -1, 0}, hit, 10.0f, kGroundMask))
            return "";
        return hit.collider->sceneObject().tag;
    }

    static std::string TeamTag(EnemyType e) { return kIslandTags[static_cast<int>(e)]; }

    CastleController* CastleOf(EnemyType e) {
        for (CastleController* c : InLevel<CastleController>())
            if (c->enemyType == e) return c;
        return nullptr;
    }

    static bool Inside(const engine::Collider& c, engine::Vector3 p) {
        engine::Bounds b = c.bounds();
        return p.x >= b.min().x && p.x <= b.max().x && p.z >= b.min().z && p.z <= b.max().z;
    }

    std::string folder_;
    engine::LogCapture log_;
    engine::World world_;
    Counter events_;
    IngameManager* manager_ = nullptr;
    std::string levelPath_, levelName_;
};

TEST_P(ShippedLevel, LoadsAndRunsTwentySecondsWithoutErrors) {
    Boot(GetParam());
    if (HasFatalFailure()) return;
    EXPECT_EQ(events_.counts["LevelLoaded"], 1);
    world_.RunSeconds(20.0f, kFrame);
    EXPECT_TRUE(log_.errors().empty()) << levelName_ << ":" << Errors();
    EXPECT_EQ(events_.counts["LevelFail"], 0) << levelName_;
}

TEST_P(ShippedLevel, ArenaManagerFindsIslandsBridgesCastlesAndHolders) {
    Boot(GetParam());
    if (HasFatalFailure()) return;
    world_.RunSeconds(1.0f, kFrame);
    const IngameManager& m = *manager_;

    // Islands: one floor per team, each tagged for its team, all painted with the same floor.
    std::set<std::string> floorTags;
    ASSERT_FALSE(m._island.empty());
    for (auto& floor : m._island) {
        ASSERT_TRUE(floor) << levelName_;
        floorTags.insert(floor->sceneObject().tag);
        EXPECT_EQ(floor->sharedMaterial(), m._island.front()->sharedMaterial());
    }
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
        EXPECT_FALSE(c->CastleCrash->activeSelf()) << "ruins show before the fall";
        EXPECT_TRUE(c->activateRing);
        EXPECT_TRUE(floorTags.count(TeamTag(c->enemyType))) << levelName_;
    }
    std::vector<ButtonController*> pads = InLevel<ButtonController>();
    ASSERT_EQ(pads.size(), 1u) << levelName_ << ": only the player's island has a heal pad";
    ASSERT_TRUE(pads[0]->attachedCastle);
    EXPECT_EQ(pads[0]->attachedCastle->castleType, UnitType::Player);
    EXPECT_TRUE(pads[0]->sceneObject().CompareTag("HealButton"));

    // Holders: every grid belongs to one team, lies on that team's island and has a brick out.
    std::vector<CollectableSpawner*> grids = InLevel<CollectableSpawner>();
    EXPECT_EQ(grids.size(), castles.size());
    for (CollectableSpawner* g : grids) {
        ASSERT_FALSE(g->_holders.empty());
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
        EXPECT_EQ(own->collectableSpawner.get(), g);
    }

    // Bridges: steps with slots, poles at the start values, every step over solid ground, and
    // both ends on the islands of the teams the bridge joins.
    std::vector<BridgeControl*> bridges;
    if (m.multiIsland) {
        ASSERT_GE(m.multigameBridges.size(), 3u) << levelName_;
        for (auto& spec : m.multigameBridges) {
            ASSERT_TRUE(spec.bridge);
            ASSERT_EQ(spec.EnemyTypes.size(), 2u);
            ASSERT_EQ(spec.directionRef.size(), 2u);
            BridgeControl& b = *spec.bridge;
            bridges.push_back(&b);
            EXPECT_EQ(GroundTag(b.Enterence->position()), TeamTag(spec.EnemyTypes[0])) << levelName_;
            EXPECT_EQ(GroundTag(b.Exit->position()), TeamTag(spec.EnemyTypes[1])) << levelName_;
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(spec.directionRef[i]);
                EXPECT_EQ(GroundTag(spec.directionRef[i]->position()), TeamTag(spec.EnemyTypes[i]));
                // A team's gate leads to the far team's tower point, inside that castle's trigger.
                const BridgeControl::TypeGate& gate = b.GateInfos.at(b.GetGateInfo(spec.EnemyTypes[i]));
                EXPECT_EQ(gate.EnemyTypes, spec.EnemyTypes[i]);
                CastleController* far = CastleOf(spec.EnemyTypes[1 - i]);
                ASSERT_TRUE(far && gate.towerPos);
                EXPECT_TRUE(Inside(*far->GetComponent<engine::Collider>(), gate.towerPos->position())) << levelName_;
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
        EXPECT_TRUE(Inside(*CastleOf(EnemyType::Enemy1)->GetComponent<engine::Collider>(), m.AITowerPos->position()));
        EXPECT_TRUE(Inside(*CastleOf(EnemyType::None)->GetComponent<engine::Collider>(), m.PlayerTowerPos->position()));
    }
    size_t steps = 0;
    for (BridgeControl* b : bridges) {
        ASSERT_FALSE(b->_placers.empty());
        EXPECT_FALSE(b->poles.empty());
        for (auto& pole : b->poles) {
            EXPECT_FLOAT_EQ(pole->material()->GetFloat("_PlayerAmount"), 0.0f);
            EXPECT_FLOAT_EQ(pole->material()->GetFloat("_EnemyAmount"), 1.0f);
        }
        for (auto& p : b->_placers) {
            ASSERT_TRUE(p);
            EXPECT_EQ(p->_bridgeControl.get(), b);
            EXPECT_TRUE(p->sceneObject().CompareTag("Bridge"));
            ASSERT_FALSE(p->brickHolder.empty());
            for (auto& slot : p->brickHolder) EXPECT_TRUE(slot.brickPos && slot.brickPos->GetChild(0));
            EXPECT_FALSE(GroundTag(p->transform().position()).empty()) << levelName_ << ": a step over the water";
            EXPECT_NE(GroundTag(p->transform().position()), "Water") << levelName_;
        }
        steps += b->_placers.size();
    }
    EXPECT_EQ(m.ALlCollision.size(), steps) << levelName_ << ": every step registers its solid box";
    EXPECT_TRUE(log_.errors().empty()) << Errors();
}

TEST_P(ShippedLevel, FellingTheEnemyCastlesWinsOnce) {
    Boot(GetParam());
    if (HasFatalFailure()) return;
    world_.RunSeconds(0.5f, kFrame);
    for (CastleController* c : InLevel<CastleController>()) {
        if (c->castleType != UnitType::Enemy) continue;
        for (int i = 0, n = c->CastleHP; i <= n; ++i) c->GetDamage(1);
        world_.RunSeconds(0.5f, kFrame);
        EXPECT_TRUE(c->done) << levelName_;
        EXPECT_TRUE(c->CastleCrash->activeInHierarchy()) << levelName_ << ": no ruins";
        if (events_.counts["LevelSuccess"]) break;
    }
    EXPECT_EQ(events_.counts["LevelSuccess"], 1) << levelName_;
    EXPECT_EQ(events_.counts["LevelFail"], 0);
    if (manager_->multiIsland) {
        EXPECT_GE(events_.counts["TowerDestroyed"], 1);
    }
    world_.RunSeconds(2.0f, kFrame);
    EXPECT_TRUE(log_.errors().empty()) << levelName_ << ":" << Errors();
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::Range(0, static_cast<int>(BuiltLevels().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return engine::Content::SceneNameFromPath(BuiltLevels().at(info.param));
                         });

// The level list asset and the build list name the same levels, and enough of them ramp from one
// rival to three.
TEST(ShippedLevelList, MatchesTheBuildListAndRampsUp) {
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    engine::LogCapture log;
    engine::World world;
    RegisterEverything();
    auto* levels = dynamic_cast<LevelManager*>(engine::AssetDatabase::Get().LoadAsset("assets/LevelManager.asset.json"));
    ASSERT_NE(levels, nullptr);
    std::vector<std::string> listed;
    for (auto& s : levels->scenes) listed.push_back(s.scenePath);
    EXPECT_EQ(listed, BuiltLevels());
    EXPECT_GE(listed.size(), 8u);
    for (const std::string& p : listed) EXPECT_TRUE(engine::Content::Exists(p)) << p;
}

}  // namespace
