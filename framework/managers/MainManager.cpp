/*
 * Brings the game up from the manager scene. Awake subscribes to the analytics SDK and starts it;
 * the answer arrives in OnQuenfoldReady, which runs Initialize at once or leaves it to Start
 * through readyPending_. Initialize creates the event bus, starts the services one after another
 * and ends by loading the level loader scene. The order matters: a service that registers handlers
 * needs the bus to exist first.
 */
#include "framework/managers/MainManager.h"

#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/Find.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"
#include "engine/platform/AnalyticsSdk.h"
#include "framework/GameDescription.h"

namespace Tandrix::Managers {

MainManager::MainManager()
    : remoteConfigManager(std::make_unique<Tandrix::Managers::RemoteConfigManager>()) {}

MainManager::~MainManager() = default;

// Visits authored references only; menuManager and the bus are filled in by Initialize.
void MainManager::Reflect(engine::FieldVisitor& v) {
    v.Field("editorGameSettings", editorGameSettings);
    gameManager.Reflect(v, "gameManager");
    inputManager.Reflect(v, "inputManager");
    currencyManager.Reflect(v, "currencyManager");
    assetManager.Reflect(v, "assetManager");
    v.Field("shopManager", shopManager);
    v.Field("sdkManager", sdkManager);
    settingsManager.Reflect(v, "settingsManager");
    poolingManager.Reflect(v, "poolingManager");
    audioManager.Reflect(v, "audioManager");
    currencyDropManager.Reflect(v, "currencyDropManager");
    v.Field("joystick", joystick);
}

void MainManager::Awake() {
    engine::AnalyticsSdk& sdk = engine::AnalyticsSdk::Get();
    // Weak: the SDK may answer after this manager is gone.
    sdk.AddReadyListener([self = engine::Ref<MainManager>(this)] {
        if (MainManager* m = self.get()) m->OnQuenfoldReady();
    });
    // Comes after AddReadyListener because the answer can arrive before this call returns.
    sdk.Initialize();
    engine::TimeState& time = engine::TimeOf(engine::CurrentWorld());
    time.targetFrameRate = 60;
    time.vSyncCount = 0;
}

void MainManager::OnQuenfoldReady() {
    // The SDK answers at once, from inside our own creation callback: the other managers of the
    // manager scene may not have woken yet. Start them from our first frame instead.
    if (!started()) {
        readyPending_ = true;
        return;
    }
    Initialize();
}

void MainManager::Start() {
    if (readyPending_) {
        readyPending_ = false;
        Initialize();
    }
}

// The interface is looked up with a run-time cast, as the references know their managers only as
// engine objects. A missing or unsuitable target costs one log line, while an exception from the
// service passes through and ends the start-up.
void MainManager::StartService(const char* step, engine::Object* target, const char* typeName) {
    if (!target) {
        engine::Log(std::string("MainManager: ") + step + " not present yet, skipped");
        return;
    }
    auto* service = dynamic_cast<ManagedService*>(target);
    if (!service) {
        engine::Log(std::string("MainManager: ") + step + " skipped, " + target->ToString() +
                    " is not a startable " + typeName);
        return;
    }
    service->Initialize();
    engine::Log(std::string("MainManager: ") + step + " started");
}

void MainManager::Initialize() {
    if (initialized_) {
        engine::Log("MainManager: Initialize already ran, this call is ignored");
        return;
    }
    // Set before the steps run, so a call made by a service during start-up is turned away too.
    initialized_ = true;

    StartService("assetManager", assetManager.get(), AssetManagerRef::typeName());

    // Created after the asset manager's step, so EventManager() is still null while that one runs.
    eventManager = std::make_unique<Events::EventManager>();
    eventManager->Initialize();
    engine::Log("MainManager: event bus created");

    // Takes the first behaviour found under the menu manager's type name. Without one the
    // reference stays empty and StartService logs the skip.
    menuManager.Reset();
    for (engine::Behaviour* b : engine::FindObjectsOfType<engine::Behaviour>(false))
        if (b->TypeName() == MenuManagerRef::typeName()) {
            menuManager.Set(b);
            break;
        }

    StartService("currencyManager", currencyManager.get(), CurrencyManagerRef::typeName());
    StartService("settingsManager", settingsManager.get(), SettingsManagerRef::typeName());
    StartService("menuManager", menuManager.get(), MenuManagerRef::typeName());
    // Held by its concrete type and so called directly. It throws when there is no bus, so this
    // step must stay below the bus creation.
    if (SDKManager* sdk = sdkManager.get()) {
        sdk->Initialize();
        engine::Log("MainManager: sdkManager started");
    } else
        engine::Log("MainManager: sdkManager not present yet, skipped");
    StartService("poolingManager", poolingManager.get(), PoolingManagerRef::typeName());
    StartService("audioManager", audioManager.get(), AudioManagerRef::typeName());
    StartService("gameManager", gameManager.get(), GameManagerRef::typeName());
    StartService("inputManager", inputManager.get(), InputManagerRef::typeName());

    engine::Log("MainManager: start-up done, loading LevelLoaderScene");
    LoadLevelLoaderScene();
}

void MainManager::LoadLevelLoaderScene() {
    engine::SceneManager::Get().LoadScene(Tandrix::Game().levelLoaderScene, engine::LoadSceneMode::Additive);
}

void MainManager::UnloadScene(const std::string& sceneName) {
    StartCoroutine(UnloadRoutine(sceneName));
}

// The name is taken by value because the coroutine outlives the call that passed it; a reference
// could dangle during the wait.
engine::Routine MainManager::UnloadRoutine(std::string sceneName) {
    co_await engine::WaitForSeconds{1.0f};
    // An unknown name is one error line from the scene manager.
    engine::SceneManager::Get().UnloadScene(sceneName);
}

}  // namespace Tandrix::Managers
