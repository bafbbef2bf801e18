// Loading fields from JSON, printing them back, data assets and content paths.

#include "ContentFixture.h"
#include "engine/content/Dump.h"
#include "engine/content/SceneManager.h"
#include "support/OwnedWorld.h"

namespace test {
namespace {

using engine::Vector3;

// Checks that field values survive the way from JSON into objects and back into text. Scene Alpha
// supplies one object with every kind of field: the first test compares the loaded values one by
// one, and the second prints the hierarchy, loads that text as a template and prints it again. The
// rest cover what loading rests on: assets cached by path and checked for type, template originals
// kept out of the world, and content paths that cannot leave the root.
class ReflectionTest : public ContentTest {};

TEST_F(ReflectionTest, SceneLoadSetsEveryKindOfField) {
    engine::Scene& s = world.GetSystem<engine::SceneManager>().LoadSceneNow("Alpha");
    ASSERT_EQ(s.rootCount(), 2);
    engine::SceneObject* e = s.GetRootGameObjects()[0];
    engine::SceneObject* crate = s.GetRootGameObjects()[1];
    EXPECT_EQ(e->name, "Everything");
    EXPECT_EQ(e->tag(), "Player");
    EXPECT_EQ(e->layer, 3);
    EXPECT_EQ(e->transform().localPosition(), Vector3(1, 2, 3));
    // Angles are compared with a tolerance because the rotation is held as a quaternion, and
    // converting back rounds.
    EXPECT_NEAR(e->transform().localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(e->transform().localScale(), Vector3(2, 2, 2));

    Probe* p = e->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->count, -7);
    EXPECT_FLOAT_EQ(p->speed, 0.25f);
    EXPECT_EQ(p->label, "hello");
    EXPECT_EQ(p->mood, Mood::Angry);
    EXPECT_EQ(p->v2, engine::Vector2(1, 2));
    EXPECT_EQ(p->v3, Vector3(1, 2, 3));
    EXPECT_EQ(p->v4, engine::Vector4(1, 2, 3, 4));
    EXPECT_NEAR(p->rot.eulerAngles().z, 90.0f, 1e-3f);
    EXPECT_EQ(p->color.r, 1.0f);
    // The alpha comes from an 8-bit channel, so half is 128/255, about 0.502, and not exactly 0.5.
    EXPECT_NEAR(p->color.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(p->rect, engine::Rect(0, 0, 10, 20));
    // Layers 0 and 4 set bits 0 and 4, which gives 1 + 16 = 17.
    EXPECT_EQ(p->mask.value, (1 << 0) | (1 << 4));
    ASSERT_EQ(p->curve.length(), 2);
    EXPECT_EQ(p->curve.keys()[1], (engine::Keyframe{1, 2, 0.5f, 0.5f}));
    EXPECT_EQ(p->ints, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(p->bools, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(p->stat.key, "hp");
    EXPECT_EQ(p->stat.value, 10);
    EXPECT_EQ(p->stat.weights, std::vector<float>{0.5f});
    // Must be an ASSERT, as the lines below index the second element.
    ASSERT_EQ(p->stats.size(), 2u);
    EXPECT_EQ(p->stats[1].key, "b");
    EXPECT_EQ(p->stats[1].weights, (std::vector<float>{1, 2}));

    // References by object id, by object id for a component field, by component id, to an
    // asset, and null.
    engine::SceneObject* child = &e->transform().GetChild(0)->sceneObject();
    EXPECT_EQ(p->other.get(), child);
    EXPECT_EQ(p->target.get(), &child->transform());
    // The crate is a different root, so this reference can only be filled in once both roots
    // exist.
    EXPECT_EQ(p->peer.get(), crate->GetComponent<Probe>());
    ASSERT_EQ(p->peers.size(), 2u);
    EXPECT_EQ(p->peers[0].get(), p);
    EXPECT_FALSE(p->peers[1].WasAssigned());
    ASSERT_TRUE(p->settings);
    EXPECT_FLOAT_EQ(p->settings->gravity, 3.5f);

    // Absent fields keep their defaults; object and behaviour flags come through.
    Probe* cp = child->GetComponent<Probe>();
    EXPECT_FALSE(child->activeSelf());
    EXPECT_FALSE(cp->enabled());
    EXPECT_EQ(cp->label, "x");
    EXPECT_FLOAT_EQ(cp->speed, 2.5f);
    EXPECT_EQ(cp->other.get(), e);
    // A load may log a problem and carry on, so matching fields alone would not prove that it went
    // through without complaint.
    EXPECT_TRUE(log.errors().empty());
}

// JSON -> objects -> JSON -> objects -> JSON: the two printed forms agree, so the reader and the
// writer cover the same ground for every kind of field.
TEST_F(ReflectionTest, PrintedHierarchyLoadsBackTheSame) {
    engine::Scene& s = world.GetSystem<engine::SceneManager>().LoadSceneNow("Alpha");
    Probe* p = s.GetRootGameObjects()[0]->GetComponent<Probe>();
    // A reference to another root prints for reading only, not for loading.
    EXPECT_NE(engine::DumpObject(*p->sceneObject().transform().root().GetComponent<Probe>(), false).find("{\"object\":\"Crate A (TestProbe)\"}"),
              std::string::npos);
    // Each root is written to a file of its own, where an object of the other root does not exist.
    // Both links between the two are cut, Everything to the crate and the crate back to
    // Everything, or the printed text would not load.
    p->peer = nullptr;
    s.GetRootGameObjects()[1]->GetComponent<Probe>()->other = nullptr;
    for (engine::SceneObject* root : s.GetRootGameObjects()) {
        std::string first = engine::DumpObject(*root);
        WriteFile("tmp/" + root->name + ".template.json", "{\"root\": " + first + "}");
        engine::SceneObject* again = engine::AssetDatabase::Get().LoadTemplate("tmp/" + root->name + ".template.json");
        // One side is printed from a live scene object and the other from a template original, so
        // the text must not depend on where the object lives.
        EXPECT_EQ(engine::DumpObject(*again), first) << root->name;
    }
    // The comparison above would also pass if reader and writer both dropped a field, so a few
    // values are looked for in the text itself.
    std::string text = engine::DumpObject(*s.GetRootGameObjects()[0]);
    EXPECT_NE(text.find("\"mood\": \"Angry\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"asset\": \"assets/Settings.asset.json\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"enabled\": false"), std::string::npos) << text;
}

TEST_F(ReflectionTest, DumpOfAComponentAndAnAsset) {
    auto& db = engine::AssetDatabase::Get();
    auto* settings = db.Load<TestSettings>("assets/Settings.asset.json");
    // Passing false prints on one line without spaces, which lets the whole text be compared,
    // including the order of the keys.
    std::string text = engine::DumpObject(*settings, false);
    EXPECT_EQ(text,
              "{\"gravity\":3.5,\"next\":{\"asset\":\"assets/Other.asset.json\"},"
              "\"prefab\":{\"template\":\"templates/Crate.template.json\"},\"type\":\"TestSettings\"}");
    Probe* p = Make("p")->AddComponent<Probe>();
    // JSON has no number for infinity, so it has to travel as a string.
    p->speed = std::numeric_limits<float>::infinity();
    p->v2 = {0.1f, -3};
    std::string dumped = engine::DumpObject(*p, false);
    // Floats print as their shortest decimal; infinities as text that reads back.
    EXPECT_NE(dumped.find("\"speed\":\"Infinity\""), std::string::npos) << dumped;
    // 0.1f widened to a double is about 0.100000001; the shortest decimal that gives the same
    // float back is 0.1.
    EXPECT_NE(dumped.find("\"v2\":[0.1,-3]"), std::string::npos) << dumped;
}

TEST_F(ReflectionTest, AssetsAreCachedTypeCheckedAndMayFormARing) {
    auto& db = engine::AssetDatabase::Get();
    auto* a = db.Load<TestSettings>("assets/Settings.asset.json");
    // The spelling is tidied before the cache is consulted. Otherwise the same file would be
    // loaded twice and the two pointers would differ.
    EXPECT_EQ(db.Load<TestSettings>("./assets//Settings.asset.json"), a);
    ASSERT_TRUE(a->next);
    // Settings leads to Other and Other back to Settings. The second step must meet the object
    // already being loaded, or the load would never end.
    EXPECT_EQ(a->next->next.get(), a);
    EXPECT_EQ(a->name, "Settings");
    EXPECT_EQ(a->path, "assets/Settings.asset.json");
    // A template reference in an asset gives the template's original, ready to copy.
    ASSERT_TRUE(a->prefab);
    EXPECT_EQ(a->prefab.get(), db.LoadTemplate("templates/Crate.template.json"));
    EXPECT_FALSE(a->prefab->activeInHierarchy());
    try {
        // The asset is already cached under this path as a TestSettings, so the type must be
        // checked on a cache hit too.
        db.Load<OtherAsset>("assets/Settings.asset.json");
        FAIL() << "loaded as the wrong type";
    } catch (const engine::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("is a TestSettings, not a OtherAsset"), std::string::npos) << e.what();
    }
}

TEST_F(ReflectionTest, TemplateOriginalsAreNeverFoundNorAwake) {
    engine::AssetDatabase::Get().LoadTemplate("templates/Crate.template.json");
    // Passing true includes inactive objects, so an empty result means the originals are out of
    // reach of the search and not merely switched off.
    EXPECT_TRUE(world.FindObjectsOfType<Probe>(true).empty());
    EXPECT_TRUE(Probe::AwakeLog().empty());
}

TEST_F(ReflectionTest, ContentPaths) {
    EXPECT_EQ(engine::Content::NormalizePath("./scenes//A.scene.json"), "scenes/A.scene.json");
    EXPECT_EQ(engine::Content::NormalizePath("scenes\\A.scene.json"), "scenes/A.scene.json");
    // "scenes/../../outside.json" goes down one level and up two, ending above the root. "." names
    // the root itself and not a file in it.
    for (const char* bad : {"", "/etc/passwd", "../outside.json", "scenes/../../outside.json", "C:/x.json", "."}) {
        EXPECT_THROW(engine::Content::NormalizePath(bad), engine::ContentError) << bad;
    }
    // A link inside the root that points outside it.
    std::filesystem::create_directory_symlink("/tmp", root_ / "content" / "escape");
    // The text of this path holds no "..", so it looks harmless until the link is resolved.
    EXPECT_THROW(engine::Content::NormalizePath("escape/x.json"), engine::ContentError);
    // Both the folder and the double ending .scene.json are dropped, not just the last extension.
    EXPECT_EQ(engine::Content::SceneNameFromPath("scenes/Level03.scene.json"), "Level03");
}

}  // namespace
}  // namespace test
