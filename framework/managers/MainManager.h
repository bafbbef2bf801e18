#pragma once
// The root of the game: one behaviour in the manager scene (GameDescription::managerScene) that
// refers to every manager, starts them in a fixed order once the publisher SDK is ready, then
// loads the level loader scene (GameDescription::levelLoaderScene). Everything else
// reaches the managers and the event bus through MainManager::Instance().
//
// Managers from later folders are held by registered type name (ManagerRef) and started through
// ManagedService; a step whose manager is not there is skipped with one log line.

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflect.h"
#include "engine/core/Routine.h"
#include "engine/ui/FloatingJoystick.h"
#include "framework/events/EventManager.h"
#include "framework/managers/EditorGameSettings.h"
#include "framework/managers/ManagedService.h"
#include "framework/managers/SDKManager.h"
#include "framework/managers/ShellManagers.h"
#include "framework/utility/MonoSingleton.h"

namespace Tandrix::Managers {

using GameManagerRef = ManagerRef<"GameManager", engine::RefKind::Component>;
using InputManagerRef = ManagerRef<"InputManager", engine::RefKind::Component>;
using CurrencyManagerRef = ManagerRef<"CurrencyManager", engine::RefKind::Asset>;
using AssetManagerRef = ManagerRef<"AssetManager", engine::RefKind::Asset>;
using SettingsManagerRef = ManagerRef<"SettingsManager", engine::RefKind::Asset>;
using PoolingManagerRef = ManagerRef<"PoolingManager", engine::RefKind::Component>;
using AudioManagerRef = ManagerRef<"AudioManager", engine::RefKind::Component>;
using CurrencyDropManagerRef = ManagerRef<"CurrencyDropManager", engine::RefKind::Component>;
using MenuManagerRef = ManagerRef<"MenuManager", engine::RefKind::Component>;

class MainManager : public Utility::MonoSingleton<MainManager> {
public:
    MainManager();
    ~MainManager() override;

    // Authored references, in declaration order.
    engine::Ref<Tandrix::Managers::EditorGameSettings> editorGameSettings;
    GameManagerRef gameManager;
    InputManagerRef inputManager;
    CurrencyManagerRef currencyManager;
    AssetManagerRef assetManager;
    engine::Ref<Tandrix::Managers::ShopManager> shopManager;
    engine::Ref<SDKManager> sdkManager;
    SettingsManagerRef settingsManager;
    PoolingManagerRef poolingManager;
    AudioManagerRef audioManager;
    CurrencyDropManagerRef currencyDropManager;
    // Set at start-up.
    MenuManagerRef menuManager;
    std::unique_ptr<Events::EventManager> eventManager;
    std::unique_ptr<Tandrix::Managers::UtilityManager> utilityManager;  // never set
    std::unique_ptr<Tandrix::Managers::RemoteConfigManager> remoteConfigManager;
    std::string lastLoadedScene;
    engine::Ref<engine::SceneObject> lastLoadedScenePrefab;
    engine::Ref<engine::FloatingJoystick> joystick;  // authored; the characters read the game panel's

    // Read-only properties.
    const GameManagerRef& GameManager() const { return gameManager; }
    const CurrencyManagerRef& CurrencyManager() const { return currencyManager; }
    const CurrencyDropManagerRef& CurrencyDropManager() const { return currencyDropManager; }
    // Null until Initialize has created the bus.
    Events::EventManager* EventManager() const { return eventManager.get(); }
    const AssetManagerRef& AssetManager() const { return assetManager; }
    Tandrix::Managers::ShopManager* ShopManager() const { return shopManager.get(); }
    SDKManager* SdkManager() const { return sdkManager.get(); }
    const SettingsManagerRef& SettingsManager() const { return settingsManager; }
    Tandrix::Managers::RemoteConfigManager* RemoteConfigManager() const { return remoteConfigManager.get(); }
    Tandrix::Managers::EditorGameSettings* EditorGameSettings() const { return editorGameSettings.get(); }
    const PoolingManagerRef& PoolingManager() const { return poolingManager; }
    const AudioManagerRef& AudioManager() const { return audioManager; }
    // Read-write properties.
    const MenuManagerRef& MenuManager() const { return menuManager; }
    void SetMenuManager(const engine::Object* m) { menuManager.Set(m); }
    const std::string& LastLoadedScene() const { return lastLoadedScene; }
    void SetLastLoadedScene(std::string path) { lastLoadedScene = std::move(path); }
    engine::SceneObject* LastLoadedScenePrefab() const { return lastLoadedScenePrefab.get(); }
    void SetLastLoadedScenePrefab(engine::SceneObject* o) { lastLoadedScenePrefab = o; }

    // Starts the managers in order and loads the level loader scene. Runs once; a later call logs
    // one line and returns.
    void Initialize();
    bool initialized() const { return initialized_; }
    // The publisher SDK's ready listener.
    void OnQuenfoldReady();
    // Unloads the named scene after one second of game time.
    void UnloadScene(const std::string& sceneName);

    void Awake() override;
    void Start() override;
    void Reflect(engine::FieldVisitor& v) override;

private:
    engine::Routine UnloadRoutine(std::string sceneName);
    static void StartService(const char* step, engine::Object* target, const char* typeName);
    static void LoadLevelLoaderScene();

    bool initialized_ = false;
    bool readyPending_ = false;
};

}  // namespace Tandrix::Managers
