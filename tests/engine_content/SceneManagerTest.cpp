// Scene loads and unloads through the frame.

#include "ContentFixture.h"
#include "engine/content/SceneManager.h"
#include "support/OwnedWorld.h"

namespace test {
namespace {

using engine::LoadSceneMode;

// Pins down when a scene load or unload takes effect. LoadSceneNow acts inside the call, LoadScene
// at the end of the frame, and LoadSceneAsync a frame later; unloading has an immediate and an
// asynchronous form as well. Loader and OnUpdate are small behaviours that make their requests
// from inside a frame, since the timing is measured from there, and Frames then moves the world
// on. Failed loads are looked for in the log, because the manager reports them there.
class SceneManagerTest : public ContentTest {
protected:
    engine::SceneManager& sm = world.GetSystem<engine::SceneManager>();
};

// Loads the requested scene from inside a frame and checks it is not there yet.
class Loader : public engine::Behaviour {
public:
    std::string scene;
    // Starts true so that a Loader whose Update never ran fails the test and does not pass by
    // default.
    bool sawItInsideTheCall = true;
    void Update() override {
        if (scene.empty()) return;
        engine::SceneManager::Get().LoadScene(scene, LoadSceneMode::Additive);
        sawItInsideTheCall = engine::SceneManager::Get().GetSceneByName(scene) != nullptr;
        // An empty name stops Update from asking for the scene again in every later frame.
        scene.clear();
    }
};

TEST_F(SceneManagerTest, OrdinaryLoadCompletesAtTheEndOfTheFrame) {
    EXPECT_EQ(sm.sceneCountInBuildSettings(), 2);
    Loader* l = Make("loader")->AddComponent<Loader>();
    l->scene = "Beta";
    std::vector<std::string> seen;
    // The log's size is stored as part of the text: "Beta additive 1" means that Beta's one Probe
    // was already awake when the listener ran.
    sm.AddSceneLoaded([&](engine::Scene& s, LoadSceneMode mode) {
        // Creation callbacks have run before anyone hears of the scene.
        seen.push_back(s.name() + (mode == LoadSceneMode::Additive ? " additive " : " single ") + std::to_string(Probe::AwakeLog().size()));
    });
    Frames(1);
    EXPECT_FALSE(l->sawItInsideTheCall);
    ASSERT_NE(sm.GetSceneByName("Beta"), nullptr);
    EXPECT_EQ(sm.GetSceneByName("Beta")->buildIndex, 1);
    EXPECT_EQ(sm.GetSceneByBuildIndex(1), sm.GetSceneByName("Beta"));
    EXPECT_EQ(sm.GetSceneByPath("scenes/Beta.scene.json"), sm.GetSceneByName("Beta"));
    EXPECT_EQ(seen, std::vector<std::string>{"Beta additive 1"});
    EXPECT_NE(sm.GetActiveScene()->name(), "Beta");  // additive loads leave the active scene
    EXPECT_EQ(world.FindObjectsOfType<Probe>().size(), 1u);
}

// Runs a function once from its first Update.
class OnUpdate : public engine::Behaviour {
public:
    std::function<void()> fn;
    void Update() override {
        // The exchange empties fn before the call, so later frames find nothing to run, and the
        // local copy keeps the function alive while it runs.
        if (auto f = std::exchange(fn, nullptr)) f();
    }
};

TEST_F(SceneManagerTest, AsyncOperationsCompleteLaterInTheOrderStarted) {
    std::vector<std::string> order;
    std::shared_ptr<engine::AsyncOperation> a, b, c;
    // The caller gets a scene of its own so that it can be unloaded below without touching the
    // loaded ones.
    engine::Scene& callerScene = world.CreateScene("Caller");
    world.CreateObject("caller", &callerScene)->AddComponent<OnUpdate>()->fn = [&] {
        a = sm.LoadSceneAsync("Alpha", LoadSceneMode::Additive);
        b = sm.LoadSceneAsync(1, LoadSceneMode::Additive);
        c = sm.LoadScene("scenes/Beta.scene.json", LoadSceneMode::Additive);
        // The name is copied into each callback because the callbacks run after this loop has
        // ended; order outlives them and is taken by reference.
        for (auto [op, name] : {std::pair{a, "Alpha"}, std::pair{b, "Beta async"}, std::pair{c, "Beta"}})
            op->OnCompleted([&order, n = std::string(name)](engine::AsyncOperation&) { order.push_back(n); });
    };
    Frames(1);
    // The ordinary load was requested last but finishes first, at the end of this very frame.
    EXPECT_EQ(order, std::vector<std::string>{"Beta"});
    EXPECT_FALSE(a->isDone());
    EXPECT_FALSE(b->isDone());
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"Beta", "Alpha", "Beta async"}));
    EXPECT_TRUE(a->isDone() && b->isDone() && !a->failed());
    // Caller, Alpha and Beta twice: build index 1 and the path name the same file, and each
    // additive load makes its own scene.
    ASSERT_EQ(sm.sceneCount(), 4);
    sm.UnloadScene(callerScene);

    // Unloads: immediate inside the call, asynchronous in a later frame.
    std::vector<std::string> unloaded;
    sm.AddSceneUnloaded([&](const engine::SceneInfo& info) { unloaded.push_back(info.name); });
    // A Ref turns false once its object is destroyed; a plain pointer could not be tested after
    // the unload.
    engine::Ref<engine::SceneObject> alphaRoot = sm.GetSceneByName("Alpha")->GetRootGameObjects()[0];
    int destroyedBefore = Probe::Destroyed();
    EXPECT_TRUE(sm.UnloadScene("Alpha"));
    EXPECT_FALSE(alphaRoot);
    EXPECT_EQ(Probe::Destroyed() - destroyedBefore, 2);  // Everything and Crate A; the inactive two never woke
    // With Caller and Alpha gone, index 0 is one of the two Betas. The count stays at 2 until the
    // next frame carries out the unload.
    auto u = sm.UnloadSceneAsync(*sm.GetSceneAt(0));
    EXPECT_EQ(sm.sceneCount(), 2);
    EXPECT_FALSE(u->isDone());
    Frames(1);
    EXPECT_TRUE(u->isDone());
    EXPECT_EQ(sm.sceneCount(), 1);
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_FALSE(sm.UnloadScene("Alpha"));  // no longer loaded: an error line, no crash
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(SceneManagerTest, RoutineWaitsForAnAsyncLoad) {
    struct Waiter : engine::Behaviour {
        bool done = false;
        engine::Routine Run() {
            auto op = engine::SceneManager::Get().LoadSceneAsync("Beta", LoadSceneMode::Additive);
            co_await op;
            // Checked right after the wait, so the scene must be findable by the time the routine
            // resumes, not some frames later.
            done = engine::SceneManager::Get().GetSceneByName("Beta") != nullptr;
        }
        void Start() override { StartCoroutine(Run()); }
    };
    Waiter* w = Make("w")->AddComponent<Waiter>();
    // The limit of 1.0 makes a routine that never resumes fail the test and not hang it.
    EXPECT_TRUE(world.RunUntil([&] { return w->done; }, 1.0f));
}

TEST_F(SceneManagerTest, SingleLoadReplacesTheOtherScenesAndBecomesActive) {
    sm.LoadSceneNow("Alpha", LoadSceneMode::Additive);
    // No mode is given, which means a single load: Alpha has to go when Beta arrives.
    sm.LoadScene("Beta");
    Frames(1);
    ASSERT_EQ(sm.sceneCount(), 1);
    EXPECT_EQ(sm.GetActiveScene()->name(), "Beta");
    EXPECT_EQ(sm.GetSceneByName("Alpha"), nullptr);
    // Inactive objects are found on request, in every loaded scene.
    sm.LoadSceneNow("Alpha", LoadSceneMode::Additive);
    EXPECT_EQ(world.FindObjectsOfType<Probe>(false).size(), 3u);  // Beta, Everything, Crate A
    EXPECT_EQ(world.FindObjectsOfType<Probe>(true).size(), 5u);   // and Child, Lid

    sm.LoadScene("NoSuchScene");
    Frames(1);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("no scene named \"NoSuchScene\""), std::string::npos);
    // This was a single load as well, yet both scenes are still there: a load that fails must not
    // unload what it would have replaced.
    EXPECT_EQ(sm.sceneCount(), 2);
}

TEST_F(SceneManagerTest, BrokenBuildListIsReportedAndLoadsByPathStillWork) {
    WriteFile("build.json", R"({"scenes": ["../x.scene.json"]})");
    // The fixture already asked for the manager before build.json was replaced, so the count of 0
    // relies on the list being read no earlier than this test's body.
    engine::SceneManager& fresh = world.GetSystem<engine::SceneManager>();
    EXPECT_EQ(fresh.sceneCountInBuildSettings(), 0);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("\"build.json\", field \"scenes[0]\""), std::string::npos) << log.errors()[0];
    // Loading by path does not need the list; -1 marks a scene that has no place in it.
    EXPECT_EQ(fresh.LoadSceneNow("scenes/Beta.scene.json").buildIndex, -1);
}

}  // namespace
}  // namespace test
