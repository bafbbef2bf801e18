#pragma once
// The level list asset: which levels exist (scenes, or templates copied into a holder scene),
// where the loop starts, and the list in use. It reads the progress and loads the current level
// each time the loader scene comes up.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "levels/LevelList.h"
#include "levels/LevelTypes.h"
#include "levels/SceneReference.h"

class LevelLoader;

class LevelManager : public engine::Asset {
public:
    static constexpr std::string_view kLevelKey = "Level";

    // Authored, in declaration order.
    LevelTypes levelType = LevelTypes::None;
    std::vector<engine::Ref<engine::SceneObject>> levelPrefabs;
    SceneReference prefabLevelScene;
    SceneReference managerScene;  // not read
    std::vector<SceneReference> scenes;
    bool useManagerSceneLightingSettings = false;
    bool isRandomAfterFinish = false;
    int32_t loopStartIndex = 0;
    // Run time.
    int32_t levelId = 0;
    LevelList levelList;
    engine::Ref<LevelLoader> levelLoader;

    int32_t LevelId() const { return levelId; }
    LevelTypes LevelType() const { return levelType; }
    // The number of authored levels: scenes in scene mode, templates in template mode.
    int LevelCount() const;

    // Reads "Level" and "LevelList" (making a new list when there is none usable), then loads.
    void Initialize();
    // Unloads the previous level and loads the current one through the loader.
    void LoadLevel();
    // 0 ... N - 1, stored.
    void CreateLevelList();

    // Index of the authored level for the current progress, or -1 when there is none.
    int ChooseLevelIndex() const;

    // The scene name of a build path: after the last '/', without the extension (our scene files
    // end in ".scene.json", which counts as one extension). A name without '.' is kept whole.
    static std::string NameFromPath(const std::string& buildPath);
    // Remainder that is never negative (n > 0).
    static int FloorMod(int64_t value, int n);

    void Reflect(engine::FieldVisitor& v) override;

private:
    void SceneCompletion();
    void TemplateCompletion();
};
