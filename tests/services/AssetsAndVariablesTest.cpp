/*
 * Checks the asset lookup by name, the variables that are refreshed from remote settings and the
 * haptics hook. The asset tests fill a manager's lists by hand and query them after Initialize.
 * The variable tests load authored files from a temporary content folder or use a traced variable,
 * then let a getter refresh them at Initialize and again at each level load on the bus. A global
 * pointer connects the traced variable to the running test, and the fixture sets and clears it.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Content.h"
#include "engine/platform/Haptics.h"
#include "framework/events/EventManager.h"
#include "services/AssetManager.h"
#include "services/HapticController.h"
#include "services/RemoteConfigGetter.h"
#include "services/ScriptableVariable.h"

using namespace Tandrix::Managers;
using namespace Tandrix::Variables;

namespace {

class AssetsTest : public test::ServicesTest {};

TEST_F(AssetsTest, NamesLookUpTheirAssetsAndARepeatedNameKeepsTheFirst) {
    auto brick = std::make_unique<engine::Material>();
    auto other = std::make_unique<engine::Material>();
    auto sprite = std::make_unique<engine::Sprite>();
    auto texture = std::make_unique<engine::Texture2D>();
    engine::SceneObject* ui = Make("CurrencyUI");
    AssetManager m;
    m.name = "AssetManager";
    m.spriteData = {{"coin", sprite.get()}};
    m.prefabData = {{"CurrencyUI", ui}};
    // Brick is listed twice and the message counts entries from 0, so the repeat is entry 1. The
    // losing material can still be found under its other name.
    m.materialData = {{"Brick", brick.get()}, {"Brick", other.get()}, {"Other", other.get()}};
    m.textureData = {{"noise", texture.get()}};
    m.Initialize();

    EXPECT_EQ(m.GetSprite("coin"), sprite.get());
    EXPECT_EQ(m.GetPrefab("CurrencyUI"), ui);
    EXPECT_EQ(m.GetMaterial("Brick"), brick.get());
    EXPECT_EQ(m.GetMaterial("Other"), other.get());
    EXPECT_EQ(m.GetTexture2D("noise"), texture.get());
    EXPECT_TRUE(log.Contains("materialData entry 1 repeats the name \"Brick\"; the first entry is kept"));
    // Absent names, and names of another list, are not errors.
    EXPECT_EQ(m.GetPrefab("Missing"), nullptr);
    EXPECT_EQ(m.GetPrefab("coin"), nullptr);
    EXPECT_EQ(m.GetSprite("currencyui"), nullptr);
    // A name whose asset is gone finds nothing.
    texture.reset();
    EXPECT_EQ(m.GetTexture2D("noise"), nullptr);
}

// Counts refreshes so that the order and the dispatch to each kind can be seen.
std::vector<std::string>* g_refreshes = nullptr;
// Does the normal refresh first and then notes its name. The null check lets it run when no
// VariablesTest is alive.
class TracedFloat : public FloatVariable {
public:
    void GetFromRemote() override {
        FloatVariable::GetFromRemote();
        if (g_refreshes) g_refreshes->push_back(name);
    }
};

class VariablesTest : public test::ServicesTest {
protected:
    VariablesTest() { g_refreshes = &refreshes; }
    ~VariablesTest() override {
        g_refreshes = nullptr;
        // The content root is global and a test may have pointed it at its temporary folder, so it
        // goes back to the source content for the tests that follow.
        engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    }
    std::vector<std::string> refreshes;
};

TEST_F(VariablesTest, AuthoredVariablesLoadAndKeepTheirDefaultsThroughRefreshes) {
    std::filesystem::path root = std::filesystem::path(folder) / "content";
    std::filesystem::create_directories(root / "assets");
    std::ofstream(root / "assets" / "Boolean.asset.json")
        << R"({"type": "BoolVariable", "name": "hardMode", "value": true})";
    std::ofstream(root / "assets" / "Float.asset.json")
        << R"({"type": "FloatVariable", "name": "speed", "value": 2.5})";
    std::ofstream(root / "assets" / "Integer.asset.json")
        << R"({"type": "IntVariable", "name": "lives", "value": 3})";
    // The root has to be set before the loads, since their paths are relative to it.
    engine::Content::SetRoot(root.string());
    auto& db = engine::AssetDatabase::Get();
    auto* flag = db.Load<BoolVariable>("assets/Boolean.asset.json");
    auto* speed = db.Load<FloatVariable>("assets/Float.asset.json");
    auto* lives = db.Load<IntVariable>("assets/Integer.asset.json");
    EXPECT_EQ(lives->name, "lives");
    EXPECT_EQ(static_cast<ScriptableVariable*>(lives)->name, "lives");  // both name fields

    auto traced = std::make_unique<TracedFloat>();
    traced->name = "traced";
    RemoteConfigGetter* getter = Make("Remote")->AddComponent<RemoteConfigGetter>();
    // The traced variable is listed twice on purpose: the getter goes through the list as it
    // stands and does not merge repeats, so each pass refreshes it twice.
    getter->variables = {flag, traced.get(), speed, lives, traced.get()};
    getter->Initialize(&bus);
    // Initialize already makes one pass, which gives two entries. The level load below makes
    // another, so the total becomes four.
    EXPECT_EQ(refreshes, (std::vector<std::string>{"traced", "traced"}));
    bus.InvokeEvent(Events::EventTypes::LevelLoaded);
    EXPECT_EQ(refreshes.size(), 4u);
    EXPECT_TRUE(flag->value);
    // The refreshes leave the authored values as they were, so 2.5 is still the value from the
    // file.
    EXPECT_EQ(speed->value, 2.5f);
    EXPECT_EQ(lives->value, 3);
}

TEST_F(VariablesTest, AGetterWithNoVariablesStillListensForLevelLoads) {
    RemoteConfigGetter* getter = Make("Remote")->AddComponent<RemoteConfigGetter>();
    getter->Initialize(&bus);
    EXPECT_EQ(bus.Handlers(Events::EventTypes::LevelLoaded).size(), 1u);
    EXPECT_NO_THROW(bus.InvokeEvent(Events::EventTypes::LevelLoaded));
    // Before the root manager has made its bus, the getter says what is missing.
    EXPECT_THROW(getter->Initialize(nullptr), std::logic_error);
}

TEST_F(VariablesTest, TheHapticsHookIsOneSceneWideInstance) {
    HapticController* made = HapticController::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(HapticController::Instance(), made);
    // Pulses go through the platform's haptics, which the vibration switch turns off.
    engine::Haptics::Get().Light();
    engine::Haptics::Get().SetEnabled(false);
    engine::Haptics::Get().Heavy();
    // Only the light pulse counts. The heavy one came after the switch was turned off, so the
    // total stays at 1.
    EXPECT_EQ(engine::Haptics::Get().total(), 1);
}

}  // namespace
