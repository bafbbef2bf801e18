#pragma once
// A test world on a temporary profile and a temporary content root made from tests/levels/data,
// with generated level scenes and a level list asset written per test. The manager scene is the
// small one from the data folder; the bus is probed by a recorder registered after boot.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/content/SceneManager.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"
#include "framework/FrameworkTypes.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"
#include "levels/LevelsTypes.h"
#include "support/TestWorld.h"

namespace test {

struct LevelsProfile {
    LevelsProfile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "levels-test-XXXXXX").string();
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        engine::Profile::SetFolder(folder + "/profile");
        content = folder + "/content";
        std::filesystem::copy(BRICK_SOURCE_DIR "/tests/levels/data", content,
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(content + "/assets");
        engine::Content::SetRoot(content);
    }
    ~LevelsProfile() {
        engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
        engine::Profile::ClearFolder();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
    std::string folder, content;
};

// Records bus events in the order they are raised.
struct EventRecorder {
    std::vector<std::string> seen;
    std::vector<bool> sceneModes;
    void OnLevelLoaded(Tandrix::Managers::Events::EventArgs* a) {
        seen.push_back("LevelLoaded");
        if (auto* l = dynamic_cast<Tandrix::Managers::Events::LevelLoadedArgs*>(a))
            sceneModes.push_back(l->sceneMode);
    }
    void OnLevelStart(Tandrix::Managers::Events::EventArgs*) { seen.push_back("LevelStart"); }
    void OnLoadSceneFinish(Tandrix::Managers::Events::EventArgs*) { seen.push_back("LoadSceneFinish"); }
    int Count(const std::string& kind) const {
        int n = 0;
        for (auto& s : seen) n += s == kind;
        return n;
    }
};

class LevelsTest : public LevelsProfile, public WorldTest {
protected:
    LevelsTest() {
        Tandrix::RegisterFrameworkTypes();
        RegisterLevelsTypes();
    }

    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(content + "/" + path).parent_path());
        std::ofstream(content + "/" + path) << text;
    }
    // Scenes "scenes/Level<i>.scene.json", each with one object named "Level<i>".
    void WriteLevelScenes(int n) {
        for (int i = 0; i < n; ++i)
            Write("scenes/Level" + std::to_string(i) + ".scene.json",
                  R"({"objects": [{"name": "Level)" + std::to_string(i) + R"("}]})");
    }
    // Scene mode over Level0 ... Level<n-1>.
    void WriteSceneModeAsset(int n, int loopStart = 0, bool shuffle = false) {
        std::string scenes;
        for (int i = 0; i < n; ++i)
            scenes += std::string(i ? "," : "") + R"({"scenePath": "scenes/Level)" + std::to_string(i) +
                      R"(.scene.json"})";
        Write("assets/Levels.asset.json", R"({"type": "LevelManager", "levelType": "Scene", "scenes": [)" +
                                              scenes + R"(], "loopStartIndex": )" +
                                              std::to_string(loopStart) + R"(, "isRandomAfterFinish": )" +
                                              (shuffle ? "true" : "false") + "}");
        WriteLevelScenes(n);
    }
    void WriteTemplateModeAsset(int n) {
        std::string prefabs;
        for (int i = 0; i < n; ++i)
            prefabs += std::string(i ? "," : "") + R"({"template": "templates/Arena)" + std::to_string(i) +
                       R"(.template.json"})";
        Write("assets/Levels.asset.json",
              R"({"type": "LevelManager", "levelType": "Prefab", "levelPrefabs": [)" + prefabs +
                  R"(], "prefabLevelScene": {"scenePath": "scenes/Holder.scene.json"}})");
    }
    void WriteSettings(const std::string& controllerType) {
        Write("assets/Settings.asset.json",
              R"({"type": "EditorGameSettings", "controllerType": ")" + controllerType + R"("})");
    }

    // Loads the manager scene and runs until the root manager has started (the SDK is ready at
    // once) and asked for the loader scene.
    Tandrix::Managers::MainManager* Boot(const std::string& controllerType = "None") {
        WriteSettings(controllerType);
        engine::SceneManager::Get().LoadSceneNow("ManagerScene", engine::LoadSceneMode::Single);
        // The root manager wakes (and starts) in the next frame; the level comes frames later.
        Tandrix::Managers::MainManager* root = nullptr;
        world.RunUntil(
            [&] { return (root = Tandrix::Managers::MainManager::Existing()) && root->EventManager(); }, 1,
            kFrame);
        EXPECT_TRUE(root && root->EventManager());
        EXPECT_EQ(events.Count("LevelLoaded"), 0);
        if (root && root->EventManager()) Listen(*root->EventManager());
        return root;
    }
    void Listen(Tandrix::Managers::Events::EventManager& bus) {
        using namespace Tandrix::Managers::Events;
        bus.Register(EventTypes::LevelLoaded, EventHandler::Of(&events, &EventRecorder::OnLevelLoaded));
        bus.Register(EventTypes::LevelStart, EventHandler::Of(&events, &EventRecorder::OnLevelStart));
        bus.Register(EventTypes::LoadSceneFinish,
                     EventHandler::Of(&events, &EventRecorder::OnLoadSceneFinish));
    }
    // Runs until the loader scene has gone after a load; false if it never does.
    bool RunLoad(float maxSeconds = 5) {
        int before = events.Count("LoadSceneFinish");
        return world.RunUntil(
            [&] { return events.Count("LoadSceneFinish") > before && !world.FindScene("LevelLoaderScene"); },
            maxSeconds, kFrame);
    }
    // The names of the loaded level scenes ("Level3"), in load order.
    std::vector<std::string> LevelScenes() const {
        std::vector<std::string> out;
        for (auto& s : world.scenes())
            if (s->name().starts_with("Level") && s->name() != "LevelLoaderScene") out.push_back(s->name());
        return out;
    }
    static Tandrix::Managers::Events::EventManager& Bus() {
        return *Tandrix::Managers::Events::EventRunner::Bus();
    }

    EventRecorder events;
};

}  // namespace test
