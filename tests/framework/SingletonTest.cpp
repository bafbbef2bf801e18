/*
 * Checks how the two singleton bases find, cache and forget their instance. Both return an
 * instance that is already loaded, but MonoSingleton::Instance creates one when there is none,
 * while Singleton::Instance returns null. Existing looks without creating, so the tests use it
 * wherever a lookup must not change the world. Destroying, unloading or quitting has to end the
 * trust in the cached pointer, and the next live instance has to restore it.
 */
#include "framework/utility/MonoSingleton.h"
#include "framework/utility/Singleton.h"
#include "support/TestWorld.h"

namespace {

class Solo : public Tandrix::Utility::MonoSingleton<Solo> {
public:
    // -1 means Awake has not run, 0 that Instance gave something else, 1 that it gave this object.
    int awakeSawInstance = -1;
    void Awake() override { awakeSawInstance = Instance() == this ? 1 : 0; }
};

class Looked : public Tandrix::Utility::Singleton<Looked> {};

class SingletonTest : public test::WorldTest {};

TEST_F(SingletonTest, MonoSingletonCreatesWhenNoneIsLoadedAndSingletonDoesNot) {
    EXPECT_EQ(Looked::Instance(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Solo>(), nullptr);

    Solo* s = Solo::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->sceneObject().name, "(anonymous namespace)::Solo (Singleton)");
    EXPECT_EQ(s->awakeSawInstance, 1);  // Awake may read Instance while it is being created
    EXPECT_EQ(Solo::Instance(), s);
    // The repeated Instance calls, including the one from inside Awake, must not have created a
    // second object.
    EXPECT_EQ(world.FindObjectsOfType<Solo>().size(), 1u);
    EXPECT_EQ(Looked::Instance(), nullptr);
}

TEST_F(SingletonTest, BothFindALoadedInstance) {
    Solo* placed = Make("root")->AddComponent<Solo>();
    Looked* looked = Make("arena")->AddComponent<Looked>();
    EXPECT_EQ(Solo::Instance(), placed);
    EXPECT_EQ(Looked::Instance(), looked);
    EXPECT_EQ(Solo::Existing(), placed);
}

TEST_F(SingletonTest, DestroyedCachedInstanceCountsAsEmpty) {
    Looked* first = Make("a")->AddComponent<Looked>();
    Solo* solo = Solo::Instance();
    ASSERT_EQ(Looked::Instance(), first);
    engine::DestroyImmediate(&first->sceneObject());
    engine::DestroyImmediate(&solo->sceneObject());
    EXPECT_EQ(Looked::Instance(), nullptr);
    // Asked through Existing, because Instance would create a new object and hide the result.
    EXPECT_EQ(Solo::Existing(), nullptr);

    Looked* second = Make("b")->AddComponent<Looked>();
    EXPECT_EQ(Looked::Instance(), second);
    Solo* again = Solo::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(world.FindObjectsOfType<Solo>().size(), 1u);
    EXPECT_EQ(Solo::Instance(), again);
}

TEST_F(SingletonTest, AfterQuitTheScenesAreSearchedAgain) {
    Solo* cached = Solo::Instance();
    ASSERT_EQ(Solo::Instance(), cached);
    // A second live instance does not displace the cached one. It is there for the search after
    // the quit to find.
    Solo* other = Make("other")->AddComponent<Solo>();
    world.Quit();
    EXPECT_TRUE(Solo::ShuttingDown());
    // Still alive, but the cache is not trusted any more: the search finds the active one.
    cached->sceneObject().SetActive(false);
    EXPECT_EQ(Solo::Instance(), other);
}

// After a quit (another runtime) or an unloaded scene, the next live instance is cached again:
// lookups then return it without searching, which shows when it is no longer findable.
TEST_F(SingletonTest, ANewRuntimeOrAReloadedSceneIsCachedAgain) {
    {
        test::OwnedWorld earlier;
        Solo* old = earlier.CreateObject("old")->AddComponent<Solo>();
        ASSERT_EQ(Solo::Existing(), old);
        earlier.Quit();
        EXPECT_TRUE(Solo::ShuttingDown());
    }
    Solo* fresh = Make("fresh")->AddComponent<Solo>();
    EXPECT_EQ(Solo::Existing(), fresh);
    // Caching a live instance also clears the shutting-down state left by the quit of the earlier
    // world.
    EXPECT_FALSE(Solo::ShuttingDown());
    // A search skips inactive objects, so getting this one back proves that the cache answered.
    fresh->sceneObject().SetActive(false);
    EXPECT_EQ(Solo::Existing(), fresh) << "cached, not searched for";
    engine::DestroyImmediate(&fresh->sceneObject());

    for (const char* round : {"first", "reloaded"}) {
        SCOPED_TRACE(round);
        engine::Scene& scene = world.CreateScene("Managers");
        Solo* placed = world.CreateObject("root", &scene)->AddComponent<Solo>();
        EXPECT_EQ(Solo::Existing(), placed);
        EXPECT_FALSE(Solo::ShuttingDown());
        placed->sceneObject().SetActive(false);
        EXPECT_EQ(Solo::Existing(), placed) << "cached, not searched for";
        world.UnloadSceneImmediate(scene);
        EXPECT_EQ(Solo::Existing(), nullptr);
        // Unloading the scene that held the instance sets the same state as a quit. The second
        // round shows that it does not last.
        EXPECT_TRUE(Solo::ShuttingDown());
    }
}

// A duplicate that goes away does not leave the live instance untrusted.
TEST_F(SingletonTest, ADestroyedDuplicateLeavesTheLiveInstanceCached) {
    Solo* kept = Make("kept")->AddComponent<Solo>();
    Solo* duplicate = Make("duplicate")->AddComponent<Solo>();
    ASSERT_EQ(Solo::Existing(), kept);
    // The duplicate was never the cached instance, so its end must neither clear the cache nor set
    // the shutting-down state.
    engine::DestroyImmediate(&duplicate->sceneObject());
    EXPECT_EQ(Solo::Existing(), kept);
    EXPECT_FALSE(Solo::ShuttingDown());
}

}  // namespace
