/*
 * Runs the real start-up sequence: the root manager gets an asset manager and a pooling manager,
 * starts both when its object becomes active, and a level-finish event then has to reach the
 * pools. The fixture builds a small content folder inside the temporary profile, so the sequence
 * finds a scene list without using the real content.
 */
#include <filesystem>
#include <fstream>
#include <memory>

#include "ServicesFixture.h"
#include "engine/content/Content.h"
#include "support/OwnedWorld.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "services/AssetManager.h"
#include "services/PoolingManager.h"

using namespace Tandrix::Managers;

namespace {

// The root manager starts the named assets first and the pools at their step, and the pools then
// reset on the root manager's bus.
class StartUpTest : public test::ServicesTest {
protected:
    StartUpTest() {
        std::filesystem::path root = std::filesystem::path(folder) / "content";
        std::filesystem::create_directories(root / "scenes");
        // The loader scene is valid but empty, and build.json lists it, so loading it adds no
        // objects to the test.
        std::ofstream(root / "scenes" / "LevelLoaderScene.scene.json") << R"({"objects": []})";
        std::ofstream(root / "build.json") << R"({"scenes": ["scenes/LevelLoaderScene.scene.json"]})";
        engine::Content::SetRoot(root.string());
        world.CreateScene("ManagerScene");
    }
    // The content root is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    ~StartUpTest() override { engine::Content::SetRoot(BRICK_SOURCE_DIR "/content"); }
};

TEST_F(StartUpTest, TheRootManagerStartsAssetsAndPoolsAndTheLevelEndResetsThePools) {
    engine::SceneObject* brickTemplate = Make("Brick");
    brickTemplate->SetActive(false);
    brickTemplate->AddComponent<PoolElement>();
    auto table = std::make_unique<ScriptablePooling>();
    table->poolObjects.push_back({brickTemplate, "Currency", 2, true});
    auto assets = std::make_unique<AssetManager>();
    assets->SetTypeInfo(&engine::TypeInfoOf<AssetManager>());
    assets->prefabData = {{"CurrencyUI", brickTemplate}};

    engine::SceneObject* holder = Make("Main");
    // Kept inactive until both managers are set, because activating the object is what starts the
    // root manager.
    holder->SetActive(false);
    MainManager* main = holder->AddComponent<MainManager>();
    PoolingManager* pool = Make("Pool")->AddComponent<PoolingManager>();
    pool->poolingData = table.get();
    pool->poolParent = &Make("PoolParent")->transform();
    main->poolingManager.Set(pool);
    main->assetManager.Set(assets.get());
    holder->SetActive(true);
    Frames(2);  // the publisher SDK reports ready

    ASSERT_TRUE(main->initialized());
    EXPECT_EQ(assets->GetPrefab("CurrencyUI"), brickTemplate);
    ASSERT_TRUE(pool->initialized());
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 2u);

    engine::SceneObject* elsewhere = Make("Elsewhere");
    engine::SceneObject* c = pool->GetGameObjectById(PoolID::Currency);
    c->transform().SetParent(&elsewhere->transform());
    Events::EventRunner::LevelFinish();
    EXPECT_EQ(c->transform().parent(), pool->poolParent.get());
    EXPECT_FALSE(c->activeSelf());
    // Two copies again: one stayed idle, and the one left under another object was collected by
    // the event.
    EXPECT_EQ(pool->QueuedCount(PoolID::Currency), 2u);
}

}  // namespace
