#pragma once
// The behaviour of the level loader scene (GameDescription::levelLoaderScene): when created it has
// the level list asset load the current level, and it takes its own scene away again once the
// level is in (after one second at least), raising LoadSceneFinish so that the loading transition
// opens.

#include <functional>
#include <memory>
#include <string>

#include "engine/content/SceneManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

class LevelManager;

class LevelLoader : public engine::Behaviour {
public:
    static constexpr float kMinimumSeconds = 1.0f;

    engine::Ref<LevelManager> levelManager;

    // Loads levelScene asynchronously in mode and then calls callback. The routine runs on the
    // root manager, so it outlives this loader's scene.
    void LoadLevel(const std::string& levelScene, engine::LoadSceneMode mode, std::function<void()> callback);
    // After kMinimumSeconds of game time and once the level load is finished (done or failed),
    // unloads this loader's scene and raises LoadSceneFinish.
    void UnloadLevel();
    // For a flow that loads nothing: the unload does not wait for a load.
    void MarkNothingToLoad();
    bool levelLoadFinished() const { return !loadFinished_ || *loadFinished_; }

    void Awake() override;
    void Reflect(engine::FieldVisitor& v) override;

    static engine::Routine LoadLevelRoutine(std::string levelScene, engine::LoadSceneMode mode,
                                            std::function<void()> callback, std::shared_ptr<bool> finished);
    engine::Routine UnloadLevelRoutine();

private:
    std::shared_ptr<bool> loadFinished_;
    bool unloadStarted_ = false;
};
