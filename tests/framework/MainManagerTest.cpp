/*
 * Exercises the start-up of the root manager and the events raised through EventRunner. Fake
 * managers append a line to a shared trace when they are started and again when LevelSuccess
 * reaches them, so one list of strings shows both the start order and the handler order. The
 * fixture gives the fakes the type names that the root's references check, writes a tiny content
 * tree into a temporary folder, and builds the root on an inactive object so that its references
 * are in place before it wakes. Start-up then completes during the first frame, which is why the
 * tests step a frame before looking at the bus, the trace or the log.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FrameworkFixture.h"
#include "engine/content/Content.h"
#include "support/OwnedWorld.h"
#include "engine/physics/Collider.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/Prefs.h"
#include "framework/FrameworkTypes.h"
#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"

using namespace Tandrix::Managers;
using namespace Tandrix::Managers::Events;

namespace {

// Points at the running fixture's trace from its constructor to its destructor. While it is null,
// Trace drops the line.
std::vector<std::string>* g_trace = nullptr;

void Trace(const std::string& s) {
    if (g_trace) g_trace->push_back(s);
}

// Samples the bus at the moment of the call, so a trace entry also tells on which side of the
// bus's creation a manager was started.
std::string BusState() {
    return MainManager::Instance()->EventManager() ? "bus" : "nobus";
}

// Stand-ins for managers that live in later folders; each is started once and then reacts to
// LevelSuccess so that the registration order can be seen.
template <int Tag>
class FakeBehaviourManager : public engine::Behaviour, public ManagedService {
public:
    void Initialize() override {
        // Traced before registering, so the entry is written first even if the registration below
        // were to fail.
        Trace(TypeName() + ":" + BusState());
        // Dereferences the bus without a check, so these fakes can be started only after the root
        // has made it. The asset fakes have no such need.
        MainManager::Instance()->EventManager()->Register(
            EventTypes::LevelSuccess, EventHandler::Of(this, &FakeBehaviourManager::OnSuccess));
    }
    // Appends the number of completed levels the SDK has counted so far: 0 means this handler ran
    // before the SDK hook, 1 means after it.
    void OnSuccess(EventArgs*) {
        Trace(TypeName() + ".success:" +
              std::to_string(engine::AnalyticsSdk::Get().count(engine::AnalyticsEvent::LevelCompleted)));
    }
};

// Registers no handler, so it shows up in the trace at start-up and stays silent on LevelSuccess.
// The tag makes each alias a distinct type with its own type record and name.
template <int Tag>
class FakeAssetManager : public engine::Asset, public ManagedService {
public:
    void Initialize() override { Trace(TypeName() + ":" + BusState()); }
};

using FakeGame = FakeBehaviourManager<0>;
using FakeInput = FakeBehaviourManager<1>;
using FakePooling = FakeBehaviourManager<2>;
using FakeAudio = FakeBehaviourManager<3>;
using FakeMenu = FakeBehaviourManager<4>;
using FakeCurrency = FakeAssetManager<0>;
using FakeAssets = FakeAssetManager<1>;
using FakeSettings = FakeAssetManager<2>;

// A component that carries a manager's name but cannot be started.
class NotAService : public engine::Behaviour {};

// Owns the trace and the asset fakes, and builds root managers with none, some or many of their
// references set.
class MainManagerTest : public test::FrameworkTest {
protected:
    // Names come first because the manager references compare them: a reference accepts a
    // component whose type record carries the expected name, whatever its C++ class is.
    MainManagerTest() {
        g_trace = &trace;
        engine::TypeInfoOf<FakeGame>().name = "GameManager";
        engine::TypeInfoOf<FakeInput>().name = "InputManager";
        engine::TypeInfoOf<FakePooling>().name = "PoolingManager";
        engine::TypeInfoOf<FakeAudio>().name = "AudioManager";
        engine::TypeInfoOf<FakeMenu>().name = "MenuManager";
        engine::TypeInfoOf<FakeCurrency>().name = "CurrencyManager";
        engine::TypeInfoOf<FakeAssets>().name = "AssetManager";
        engine::TypeInfoOf<FakeSettings>().name = "SettingsManager";
        // Shares its name with FakeGame on purpose. It passes the reference's type check but is no
        // ManagedService, so it is refused later, at the start step.
        engine::TypeInfoOf<NotAService>().name = "GameManager";
        Tandrix::RegisterFrameworkTypes();
        // Assets made in code carry no type record unless given one (content loads set it).
        currency->SetTypeInfo(&engine::TypeInfoOf<FakeCurrency>());
        assets->SetTypeInfo(&engine::TypeInfoOf<FakeAssets>());
        settings->SetTypeInfo(&engine::TypeInfoOf<FakeSettings>());

        // A content root with an empty level loader scene.
        std::filesystem::path root = std::filesystem::path(folder) / "content";
        std::filesystem::create_directories(root / "scenes");
        // The temporary stream is destroyed at the end of the statement, which closes the file.
        // Both files are therefore complete on disk before SetRoot points at them.
        std::ofstream(root / "scenes" / "LevelLoaderScene.scene.json") << R"({"objects": []})";
        std::ofstream(root / "build.json") << R"({"scenes": ["scenes/LevelLoaderScene.scene.json"]})";
        engine::Content::SetRoot(root.string());
        world.CreateScene("ManagerScene");
    }
    ~MainManagerTest() override {
        // The destructor body runs before the members are destroyed, so a late callback cannot
        // write into a dead vector.
        g_trace = nullptr;
        // The content root is shared state that outlives the fixture, so it goes back to the
        // source tree's content and later tests do not look in this test's folder.
        engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    }

    // The root manager with its references set before its creation callback, as a loaded
    // manager scene has them.
    MainManager* MakeRoot(const std::function<void(MainManager*)>& setUp = {}) {
        engine::SceneObject* o = Make("Main");
        // An inactive object holds back the creation callback of a component added to it.
        // SetActive(true) below releases it, after setUp has filled the references.
        o->SetActive(false);
        MainManager* m = o->AddComponent<MainManager>();
        // The default argument is an empty function, and calling that would throw
        // std::bad_function_call.
        if (setUp) setUp(m);
        o->SetActive(true);
        return m;
    }

    // Every manager set.
    MainManager* MakeFullRoot() {
        return MakeRoot([this](MainManager* m) { SetAll(m); });
    }
    // Leaves the shop manager, the editor settings, the currency drop manager and the joystick
    // unset. The menu manager gets no reference either: it is just placed in the world, where
    // start-up has to find it.
    void SetAll(MainManager* m) {
        m->gameManager.Set(Make("game")->AddComponent<FakeGame>());
        m->inputManager.Set(Make("input")->AddComponent<FakeInput>());
        m->poolingManager.Set(Make("pool")->AddComponent<FakePooling>());
        m->audioManager.Set(Make("audio")->AddComponent<FakeAudio>());
        m->currencyManager.Set(currency.get());
        m->assetManager.Set(assets.get());
        m->settingsManager.Set(settings.get());
        m->sdkManager = Make("sdk")->AddComponent<SDKManager>();
        engine::SceneObject* hiddenMenu = Make("hiddenMenu");
        hiddenMenu->AddComponent<FakeMenu>();
        hiddenMenu->SetActive(false);  // not the one: the menu manager is found on an active object
        // Kept so that a test can compare it with the menu manager the root has found.
        menu = Make("menu")->AddComponent<FakeMenu>();
    }

    std::vector<std::string> trace;
    // The fixture owns the three assets and the root's references get raw pointers to them. Member
    // initialisers run before the constructor body, which already needs the assets for
    // SetTypeInfo.
    std::unique_ptr<FakeCurrency> currency = std::make_unique<FakeCurrency>();
    std::unique_ptr<FakeAssets> assets = std::make_unique<FakeAssets>();
    std::unique_ptr<FakeSettings> settings = std::make_unique<FakeSettings>();
    FakeMenu* menu = nullptr;
};

// No frame has passed before the first four checks, so those values come from construction and the
// creation callback alone. The bus and the initialized flag are checked after one frame.
TEST_F(MainManagerTest, ConstructionAndCreationCallback) {
    MainManager* m = MakeRoot();
    EXPECT_NE(m->RemoteConfigManager(), nullptr);
    EXPECT_EQ(m->LastLoadedScene(), "");
    EXPECT_EQ(world.time().targetFrameRate, 60);
    EXPECT_EQ(world.time().vSyncCount, 0);
    // The managers start once the SDK reports ready.
    Frames(1);
    EXPECT_TRUE(engine::AnalyticsSdk::Get().ready());
    EXPECT_TRUE(m->initialized());
    EXPECT_NE(m->EventManager(), nullptr);
}

TEST_F(MainManagerTest, StartsTheManagersInOrderAndLoadsTheLevelLoader) {
    MainManager* m = MakeFullRoot();
    Frames(1);
    // The asset manager is started before the bus exists and the others after it. The SDK manager
    // is a real one and writes no trace line; its place shows in the second half of the test.
    EXPECT_EQ(trace, (std::vector<std::string>{"AssetManager:nobus", "CurrencyManager:bus",
                                               "SettingsManager:bus", "MenuManager:bus", "PoolingManager:bus",
                                               "AudioManager:bus", "GameManager:bus", "InputManager:bus"}));
    EXPECT_EQ(m->MenuManager().get(), menu);
    EXPECT_TRUE(m->SdkManager()->isInitialized);
    EXPECT_NE(world.FindScene("LevelLoaderScene"), nullptr);
    // Handlers run in the order they were registered, so index 0 means that the bus's own
    // AutoUnregister runs ahead of any LevelFinish handler a manager adds later.
    EXPECT_TRUE(m->EventManager()->Handlers(EventTypes::LevelFinish)[0] ==
                EventHandler::Of(m->EventManager(), &EventManager::AutoUnregister));

    // Registration order is start-up order: the SDK hook reports before audio and game react.
    trace.clear();
    // Set after start-up, so the level 4 checked below must have been read when the event was
    // raised.
    engine::Prefs::SetInt("Level", 4);
    EventRunner::LevelSuccess();
    // The menu manager starts before the SDK manager, so its handler still counts 0 completed
    // levels. The SDK hook then reports one, and the four handlers behind it count 1.
    EXPECT_EQ(trace, (std::vector<std::string>{"MenuManager.success:0", "PoolingManager.success:1",
                                               "AudioManager.success:1", "GameManager.success:1",
                                               "InputManager.success:1"}));
    EXPECT_EQ(engine::AnalyticsSdk::Get().last()->level, 4);
}

TEST_F(MainManagerTest, MissingManagersAreSkippedWithOneLineEach) {
    // Sets a single reference, to a component with an accepted name that cannot be started. The
    // other references stay empty, so both reasons for skipping a step occur in one run.
    MainManager* m =
        MakeRoot([this](MainManager* r) { r->gameManager.Set(Make("odd")->AddComponent<NotAService>()); });
    Frames(1);
    // The steps in start order. gameManager is left out because its reference is set, which gives
    // it a different message, checked after the loop.
    const char* steps[] = {"assetManager", "currencyManager", "settingsManager", "menuManager",
                           "sdkManager",   "poolingManager",  "audioManager",    "inputManager"};
    size_t at = 0;
    for (const char* step : steps) {
        std::string line = std::string("MainManager: ") + step + " not present yet, skipped";
        // Searches from the previous hit instead of from the top, so a line logged out of order is
        // not found and the assertion fails.
        auto it = std::find(log.lines().begin() + static_cast<long>(at), log.lines().end(), line);
        ASSERT_NE(it, log.lines().end()) << line;
        at = static_cast<size_t>(it - log.lines().begin());
        // The search above stops at the first match, so a repeated line would go unnoticed without
        // this count.
        EXPECT_EQ(log.Count(line), 1) << line;
    }
    EXPECT_TRUE(
        log.Contains("MainManager: gameManager skipped, odd (GameManager) is not a startable GameManager"));
    // The bus and the level loader do not depend on them.
    ASSERT_NE(m->EventManager(), nullptr);
    // One handler is present although no manager from the scene could be started.
    EXPECT_EQ(m->EventManager()->Handlers(EventTypes::LevelRestart).size(), 1u);
    EXPECT_NE(world.FindScene("LevelLoaderScene"), nullptr);
}

// A second call has to leave three things alone: the trace stays empty, the bus keeps its address
// so that handlers registered on it stay valid, and one log line reports the ignored call.
TEST_F(MainManagerTest, InitializeRunsOnce) {
    MainManager* m = MakeFullRoot();
    Frames(1);
    EventManager* bus = m->EventManager();
    trace.clear();
    m->Initialize();  // the boot-scene path calls it again
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(m->EventManager(), bus);
    EXPECT_EQ(log.Count("MainManager: Initialize already ran, this call is ignored"), 1);
    // A scene load needs a frame to show its result, so a wrongly repeated one would be visible by
    // the count below.
    Frames(1);
    EXPECT_EQ(world.scenes().size(), 2u);  // the level loader was not loaded twice
}

TEST_F(MainManagerTest, SdkHookReportsTheStoredLevel) {
    // With the SDK manager as the sole reference, the counts below come from its hook and no fake
    // writes to the trace.
    MainManager* m =
        MakeRoot([this](MainManager* r) { r->sdkManager = Make("sdk")->AddComponent<SDKManager>(); });
    Frames(1);
    auto& sdk = engine::AnalyticsSdk::Get();
    engine::Prefs::SetInt("Level", 4);
    EventRunner::LevelStart();  // reported elsewhere, on the first touch
    EXPECT_EQ(sdk.count(engine::AnalyticsEvent::LevelStarted), 0);
    EventRunner::LevelSuccess();
    ASSERT_EQ(sdk.count(engine::AnalyticsEvent::LevelCompleted), 1);
    EXPECT_EQ(sdk.last()->level, 4);
    EXPECT_FALSE(sdk.last()->action.has_value());
    EXPECT_EQ(sdk.last()->custom, "");
    // With the key gone the hook falls back to level 0 and still reports the failure.
    engine::Prefs::DeleteKey("Level");
    EventRunner::LevelFail();
    ASSERT_EQ(sdk.count(engine::AnalyticsEvent::LevelFailed), 1);
    EXPECT_EQ(sdk.last()->level, 0);

    // Initialising the hook again registers nothing more.
    m->SdkManager()->Initialize();
    EventRunner::LevelSuccess();
    // One completion was counted before, so a single handler brings the count to 2. A handler
    // registered twice would bring it to 3.
    EXPECT_EQ(sdk.count(engine::AnalyticsEvent::LevelCompleted), 2);
}

TEST_F(MainManagerTest, UnloadSceneWaitsOneSecondOfGameTime) {
    MainManager* m = MakeRoot();
    engine::Scene& temp = world.CreateScene("Temp");
    world.CreateObject("thing", &temp);
    // At half speed one second of game time takes two real seconds: 1.9 s is 0.95 s of game time,
    // too early, and the further 0.2 s make 1.05 s.
    engine::Time::SetTimeScale(0.5f);
    m->UnloadScene("Temp");
    Seconds(1.9f);
    EXPECT_NE(world.FindScene("Temp"), nullptr);
    Seconds(0.2f);
    EXPECT_EQ(world.FindScene("Temp"), nullptr);

    m->UnloadScene("Nowhere");
    // 2.2 real seconds are 1.1 s of game time, so the wait is over. A name that matches no scene
    // ends in a log line and does not throw.
    Seconds(2.2f);
    EXPECT_TRUE(log.Contains("Nowhere"));
}

// A wrong type is refused when the reference is set, not when the manager is started. The check
// covers components as well as assets.
TEST_F(MainManagerTest, ManagerReferencesAcceptOnlyTheirType) {
    MainManager* m = MakeRoot();
    EXPECT_THROW(m->audioManager.Set(Make("x")->AddComponent<FakeGame>()), std::invalid_argument);
    EXPECT_NO_THROW(m->audioManager.Set(Make("y")->AddComponent<FakeAudio>()));
    EXPECT_THROW(m->currencyManager.Set(settings.get()), std::invalid_argument);
    // The accessor returns a handle that is cast back to the concrete type, and it must lead to
    // the same object as the field.
    EXPECT_EQ(m->AudioManager().As<FakeAudio>(), m->audioManager.get());
}

TEST_F(MainManagerTest, RunnerDoesNothingBeforeTheBusExists) {
    EventRunner::LevelFail();  // no root manager at all: none is created for a raise
    EXPECT_EQ(world.FindObjectOfType<MainManager>(), nullptr);
    // A root manager whose bus is not made yet.
    Make("Main")->AddComponent<MainManager>()->eventManager.reset();
    EXPECT_NO_THROW(EventRunner::LevelSuccess());
    Vector3Args v;
    EXPECT_NO_THROW(EventRunner::Stationary(&v));
}

// The second round uses the same scene name with a new root. If the lookup still held the first
// root after the unload, it would return a destroyed object.
TEST_F(MainManagerTest, BusOfAReloadedManagerSceneIsFoundAgain) {
    for (const char* round : {"first", "reloaded"}) {
        SCOPED_TRACE(round);
        engine::Scene& scene = world.CreateScene("ManagerScene");
        auto* root = world.CreateObject("Main", &scene)->AddComponent<MainManager>();
        // The bus is put in by hand, so the test needs no frame and no start-up.
        root->eventManager = std::make_unique<EventManager>();
        EXPECT_EQ(EventRunner::Bus(), root->EventManager());
        EXPECT_EQ(MainManager::Existing(), root);
        world.UnloadSceneImmediate(scene);
        // After the unload the runner reports no bus, and asking for one does not bring a new root
        // into being.
        EXPECT_EQ(EventRunner::Bus(), nullptr);
    }
}

// Records are only valid during the call, so they are checked there.
struct Recorder {
    int calls = 0;
    // Kept for comparing addresses. It must not be dereferenced after the call, because the record
    // may be gone by then.
    EventArgs* last = nullptr;
    // Borrowed from the test's case table, which outlives its use here. Without a check recordOk
    // stays false.
    const std::function<bool(EventArgs*)>* check = nullptr;
    bool recordOk = false;
    void On(EventArgs* a) {
        ++calls;
        last = a;
        recordOk = check && (*check)(a);
    }
};

// Raises one kind after another while a recorder listens on each kind, so an event sent to the
// wrong kind is caught as well as one that is not sent.
TEST_F(MainManagerTest, RunnerRaisesEachKindWithItsRecord) {
    MainManager* m = MakeRoot();
    Frames(1);
    ASSERT_NE(m->EventManager(), nullptr);
    EventManager& bus = *m->EventManager();
    // The framework's kinds and one of a game's, raised through the generic helper.
    enum class Team : int32_t { Red = 0, Blue = 1, Green = 2 };
    // Kinds from kFirstGameEventKind upwards are left to the game. The first of them stands for
    // these here.
    constexpr EventTypes kGameKind{kFirstGameEventKind};
    constexpr int kKinds = kFirstGameEventKind + 1;
    // Indexed by the numeric value of the kind. The array covers 0 up to and including the game's
    // kind, hence the extra slot.
    Recorder rec[kKinds];
    for (int k = 0; k < kKinds; ++k)
        bus.Register(static_cast<EventTypes>(k), EventHandler::Of(&rec[k], &Recorder::On));
    // Stationary has its own registration call, apart from the numbered kinds, so it needs a
    // recorder of its own.
    Recorder stationary;
    bus.RegisterOnStationary(EventHandler::Of(&stationary, &Recorder::On));

    engine::Prefs::SetInt("Level", 7);
    Vector3Args v(1, 2, 0);
    EnumArgs<Team> team(Team::Green);
    IntArgs progress(300);

    struct Case {
        const char* name;
        std::function<void()> raise;
        EventTypes kind;
        std::function<bool(EventArgs*)> record;
    };
    // For kinds that carry no record, the handler must receive a null pointer.
    auto none = [](EventArgs* a) { return a == nullptr; };
    // Builds a check on the address: the runner has to pass on the caller's own record, not a copy
    // of it.
    auto same = [](EventArgs* want) { return [want](EventArgs* a) { return a == want; }; };
    const Case cases[] = {
        {"LevelStart", EventRunner::LevelStart, EventTypes::LevelStart,
         [](EventArgs* a) {
             auto* i = dynamic_cast<IntArgs*>(a);
             return i && i->value == 7;
         }},
        {"LevelFail", EventRunner::LevelFail, EventTypes::LevelFail, none},
        {"LevelSuccess", EventRunner::LevelSuccess, EventTypes::LevelSuccess, none},
        {"LevelRestart", EventRunner::LevelRestart, EventTypes::LevelRestart, none},
        {"LevelFinish", EventRunner::LevelFinish, EventTypes::LevelFinish, none},
        {"ChangeVibMode", [] { EventRunner::ChangeVibMode(true); }, EventTypes::VibrationChange,
         [](EventArgs* a) {
             auto* b = dynamic_cast<BoolArgs*>(a);
             return b && b->value;
         }},
        {"EarnCurrency", [] { EventRunner::EarnCurrency(2, 50, true); }, EventTypes::CurrencyEarned,
         [](EventArgs* a) {
             auto* c = dynamic_cast<CurrencyArgs*>(a);
             return c && c->currencyId == 2 && c->changeAmount == 50 && c->addIncrementally;
         }},
        {"LoadSceneStart", [] { EventRunner::LoadSceneStart(false); }, EventTypes::LoadSceneStart,
         [](EventArgs* a) {
             auto* b = dynamic_cast<BoolArgs*>(a);
             return b && !b->value;
         }},
        {"LoadSceneFinish", EventRunner::LoadSceneFinish, EventTypes::LoadSceneFinish, none},
        {"HoldStart", [&] { EventRunner::HoldStart(&v); }, EventTypes::OnHoldStart, same(&v)},
        {"HoldFinish", [&] { EventRunner::HoldFinish(&v); }, EventTypes::OnHoldFinish, same(&v)},
        {"ProgressChange", [&] { EventRunner::ProgressChange(&progress); }, EventTypes::ProgressChange,
         same(&progress)},
        {"Raise, a game's kind", [&] { EventRunner::Raise(kGameKind, &team); }, kGameKind,
         [&](EventArgs* a) {
             // Read through the untyped base, a listener needs no knowledge of Team: Green comes
             // out as 2.
             auto* t = dynamic_cast<EnumArgsBase*>(a);
             return a == &team && t && t->EnumValue() == 2;
         }},
    };
    for (const Case& c : cases) {
        // The bus holds the addresses of these elements. Assigning fresh values resets the
        // counters in place and keeps the registrations valid.
        for (auto& r : rec) r = Recorder{};
        rec[static_cast<int>(c.kind)].check = &c.record;
        // LevelFinish / LevelRestart sweep nothing here, so the recorders stay registered.
        c.raise();
        // Expects one call for the raised kind and none for the others.
        for (int k = 0; k < kKinds; ++k)
            EXPECT_EQ(rec[k].calls, k == static_cast<int>(c.kind) ? 1 : 0)
                << c.name << " -> " << EventTypeName(static_cast<EventTypes>(k));
        EXPECT_TRUE(rec[static_cast<int>(c.kind)].recordOk) << c.name;
    }
    // None of the cases above may reach the stationary handler, including the hold events that
    // pass the same vector.
    EXPECT_EQ(stationary.calls, 0);
    EventRunner::Stationary(&v);
    EXPECT_EQ(stationary.calls, 1);
    EXPECT_EQ(stationary.last, &v);
}

// The field names are what content is matched against through Reflect, so a renamed or moved field
// shows up here.
TEST_F(MainManagerTest, TypesAreRegisteredWithTheirFieldsInOrder) {
    auto& reg = engine::TypeRegistry::Instance();
    for (const char* name : {"MainManager", "SDKManager"}) {
        ASSERT_NE(reg.Find(name), nullptr) << name;
        EXPECT_TRUE(reg.Find(name)->isComponent) << name;
    }
    for (const char* name : {"EditorGameSettings", "ShopManager"}) {
        ASSERT_NE(reg.Find(name), nullptr) << name;
        EXPECT_TRUE(reg.Find(name)->isAsset) << name;
    }
    // ValueOf gives a pointer that is null for an unknown name, so it is asserted before it is
    // read.
    ASSERT_NE(engine::EnumInfoOf<ControllerType>().ValueOf("HorizontalSwerve"), nullptr);
    EXPECT_EQ(*engine::EnumInfoOf<ControllerType>().ValueOf("HorizontalSwerve"), 5);

    // Records the names a Reflect function visits.
    struct Names final : engine::FieldVisitor {
        std::vector<std::string> seen;
        // A std::string must not be built from a null pointer, so a missing name is stored as an
        // empty one.
        void Add(const char* n) { seen.emplace_back(n ? n : ""); }
        void Value(const char* n, bool&) override { Add(n); }
        void Value(const char* n, int32_t&) override { Add(n); }
        void Value(const char* n, float&) override { Add(n); }
        void Value(const char* n, std::string&) override { Add(n); }
        void Value(const char* n, engine::Vector2&) override { Add(n); }
        void Value(const char* n, engine::Vector3&) override { Add(n); }
        void Value(const char* n, engine::Vector4&) override { Add(n); }
        void Value(const char* n, engine::Quaternion&) override { Add(n); }
        void Value(const char* n, engine::Color&) override { Add(n); }
        void Value(const char* n, engine::Rect&) override { Add(n); }
        void Value(const char* n, engine::LayerMask&) override { Add(n); }
        void Value(const char* n, engine::AnimationCurve&) override { Add(n); }
        void Enum(const char* n, int64_t&, const engine::EnumInfo&) override { Add(n); }
        void Reference(const char* n, engine::RefBase&, const engine::RefTarget&) override { Add(n); }
        // The list is not walked, and neither are records or references, so seen holds the names
        // of the top level alone.
        void List(const char* n, engine::ListAccess&) override { Add(n); }
        void Record(const char* n, engine::RecordAccess&) override { Add(n); }
    };
    Names main;
    MakeRoot()->Reflect(main);
    // The comparison includes the order. No menu manager is listed, which fits its being searched
    // for in the world.
    EXPECT_EQ(main.seen, (std::vector<std::string>{"editorGameSettings", "gameManager", "inputManager",
                                                   "currencyManager", "assetManager", "shopManager",
                                                   "sdkManager", "settingsManager", "poolingManager",
                                                   "audioManager", "currencyDropManager", "joystick"}));
    Names settingsFields;
    EditorGameSettings().Reflect(settingsFields);
    EXPECT_EQ(settingsFields.seen,
              (std::vector<std::string>{"controllerType", "failPanelAppearTime", "successPanelAppearTime",
                                        "startFromGameScene", "ActivateDebugger"}));
}

}  // namespace
