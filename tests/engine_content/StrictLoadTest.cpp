// Broken content files: each stops the load with one error naming file, object and field.

#include "ContentFixture.h"
#include "engine/content/SceneManager.h"
#include "engine/content/detail/SceneBuilder.h"
#include "support/OwnedWorld.h"

namespace test {
namespace {

// One broken scene text and the error it must produce. The label only names the row in test
// output. The object and field texts must match the reported ones exactly, so "" demands that the
// error names none, while the problem text needs to occur just somewhere in the message.
struct BadFile {
    const char* label;
    const char* text;      // written to scenes/Bad.scene.json
    const char* object;    // expected object path ("" when none)
    const char* field;     // expected field ("" when none)
    const char* problem;   // part of the expected problem text
};

// Object paths join names with a slash, and indexes inside fields count from 0: in the nested
// record row the empty first element passes and the wrong second one is reported as stats[1]. For
// a duplicate id the later object, B, is blamed. Override errors belong to the scene that holds
// the override, not to the template, which is why those rows still expect the scene's file name.
// Append new rows at the end, because AFailedLoadLogsOneLineAndKeepsTheLoadedScenes picks its text
// by position, as kBadFiles[5].
const BadFile kBadFiles[] = {
    {"syntax", R"({"objects": [ {"name": "A",} ]})", "", "", "JSON syntax error"},
    {"not a scene", R"([1, 2])", "", "", "expected a scene object"},
    {"unknown top key", R"({"objects": [], "extra": 1})", "", "extra", "unknown key"},
    {"unknown type", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})", "A/B",
     "components[0].type", "unknown type \"Nope\""},
    {"asset type as component", R"({"objects": [{"name": "A", "components": [{"type": "TestSettings"}]}]})", "A",
     "components[0].type", "not a component type"},
    {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "sped": 1}]}]})", "A", "TestProbe.sped",
     "unknown field"},
    {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", "A", "colour", "unknown key"},
    {"wrong value type", R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "speed": "fast"}]}]})", "A",
     "TestProbe.speed", "expected a number, got a string"},
    {"float for int", R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "count": 1.5}]}]})", "A",
     "TestProbe.count", "expected an integer"},
    {"nested record element", R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "stats": [{}, {"value": "2"}]}]}]})",
     "A", "TestProbe.stats[1].value", "expected an integer"},
    {"bad enum name", R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "mood": "Happy"}]}]})", "A",
     "TestProbe.mood", "\"Happy\" is not a Mood value (Calm, Angry)"},
    {"short vector", R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "v3": [1, 2]}]}]})", "A", "TestProbe.v3",
     "3 numbers"},
    {"dangling ref", R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "other": {"ref": "ghost"}}]}]})", "A",
     "TestProbe.other", "dangling reference"},
    {"ref of wrong type", R"({"objects": [{"id": "a", "name": "A", "components": [{"type": "TestProbe", "settings": {"ref": "a"}}]}]})",
     "A", "TestProbe.settings", "not a TestSettings"},
    {"missing asset", R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "settings": {"asset": "assets/None.asset.json"}}]}]})",
     "A", "TestProbe.settings", "no file"},
    {"asset path escaping the root",
     R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "settings": {"asset": "../../etc/passwd"}}]}]})", "A",
     "TestProbe.settings", "leave the content root"},
    {"template path escaping the root", R"({"objects": [{"name": "A", "template": "/etc/passwd"}]})", "A", "template",
     "absolute paths are not allowed"},
    {"duplicate id", R"({"objects": [{"id": "x", "name": "A"}, {"id": "x", "name": "B"}]})", "B", "id", "used twice"},
    {"active not a boolean", R"({"objects": [{"name": "A", "active": "yes"}]})", "A", "active", "expected true or false"},
    {"override of a missing child", R"({"objects": [{"name": "C", "template": "templates/Crate.template.json", "overrides": {"Nope": {}}}]})",
     "C", "overrides[\"Nope\"]", "has no object at \"Nope\""},
    {"override of a missing field",
     R"({"objects": [{"name": "C", "template": "templates/Crate.template.json", "overrides": {"Lid": {"components": {"TestProbe": {"lable": "x"}}}}}]})",
     "C/Lid", "TestProbe.lable", "unknown field"},
    // Numbers past a double stop the JSON reader itself; the error still says where they are.
    {"number too large for a double",
     R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "TestProbe", "speed": 1e400}]}]}]})", "A/B",
     "TestProbe.speed", "the number 1e400 is out of range (line 1, column "},
    {"huge integer in a record",
     R"({"objects": [{"name": "A", "components": [{"type": "TestProbe", "stats": [{}, {"value": 4444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444444445}]}]}]})",
     "A", "TestProbe.stats[1].value", "is out of range"},
    {"placement out of range", R"({"objects": [{"name": "A"}, {"name": "B", "position": [0, -1e999, 0]}]})", "B", "position[1]",
     "the number -1e999 is out of range"},
};

class StrictLoadTest : public ContentTest {};

// Runs every row through the same scene path and the same SceneManager, without any clean-up
// between rows. A scene left over from one row would therefore fail the checks of that row and of
// those after it.
TEST_F(StrictLoadTest, EachBadFileNamesFileObjectAndField) {
    auto& sm = world.GetSystem<engine::SceneManager>();
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.label);
        // The file is overwritten on each pass, so this relies on LoadSceneNow reading the text
        // anew and keeping nothing from the previous failure.
        WriteFile("scenes/Bad.scene.json", bad.text);
        try {
            sm.LoadSceneNow("scenes/Bad.scene.json");
            // ADD_FAILURE records the failure and lets the loop go on, so one row that loads by
            // mistake does not hide the results of the others.
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& e) {
            EXPECT_EQ(e.file(), "scenes/Bad.scene.json") << e.what();
            // The texts on the right are C strings compared with string objects, so this compares
            // contents and not pointers.
            EXPECT_EQ(e.objectPath(), bad.object) << e.what();
            EXPECT_EQ(e.field(), bad.field) << e.what();
            EXPECT_NE(e.problem().find(bad.problem), std::string::npos) << e.what();
        }
        // Nothing of the failed load is left behind, and nothing woke.
        EXPECT_EQ(sm.sceneCount(), 0);
        EXPECT_TRUE(Probe::AwakeLog().empty());
    }
}

// An error is charged to the file whose text is wrong, even when another file pulled it in. The
// cases go through a scene using a broken template, a template that includes itself, and an asset
// loaded directly.
TEST_F(StrictLoadTest, ErrorsInsideAnIncludedFileNameThatFile) {
    WriteFile("templates/Broken.template.json", R"({"root": {"name": "R", "components": [{"type": "TestProbe", "flag": 1}]}})");
    WriteFile("scenes/Bad.scene.json", R"({"objects": [{"name": "A", "template": "templates/Broken.template.json"}]})");
    try {
        world.GetSystem<engine::SceneManager>().LoadSceneNow("scenes/Bad.scene.json");
        // FAIL returns from the whole test, so the template and asset cases below run only if this
        // load threw.
        FAIL() << "loaded";
    } catch (const engine::ContentError& e) {
        EXPECT_EQ(e.file(), "templates/Broken.template.json");
        // The path starts at the template's own root, so it is "R" and not "A/R", although object
        // A asked for the template.
        EXPECT_EQ(e.objectPath(), "R");
        EXPECT_EQ(e.field(), "TestProbe.flag");
    }
    // Following this reference would never end, so the loader has to notice that the template is
    // already being loaded and throw.
    WriteFile("templates/Self.template.json", R"({"root": {"name": "R", "children": [{"template": "templates/Self.template.json"}]}})");
    EXPECT_THROW(engine::AssetDatabase::Get().LoadTemplate("templates/Self.template.json"), engine::ContentError);
    WriteFile("assets/Bad.asset.json", R"({"type": "TestSettings", "gravity": true})");
    try {
        engine::AssetDatabase::Get().Load<TestSettings>("assets/Bad.asset.json");
        FAIL() << "loaded";
    } catch (const engine::ContentError& e) {
        // The full text is compared here. An asset has no objects, so the message has no object
        // part, and the field stands alone as "gravity" without the type name that component
        // fields carry.
        EXPECT_EQ(std::string(e.what()), "Content error in \"assets/Bad.asset.json\", field \"gravity\": expected a number, got a boolean");
    }
    WriteFile("assets/Bad.asset.json", R"({"type": "TestSettings", "gravity": 1e400})");
    try {
        engine::AssetDatabase::Get().Load<TestSettings>("assets/Bad.asset.json");
        FAIL() << "loaded";
    } catch (const engine::ContentError& e) {
        // Columns count from 1 and point at the first digit of the number: the text up to and
        // including the space after "gravity": takes 36 characters, so 1e400 starts at column 37.
        EXPECT_EQ(std::string(e.what()),
                  "Content error in \"assets/Bad.asset.json\", field \"gravity\": the number 1e400 is out of range (line 1, column 37)");
    }
    // A failed asset is not cached: once fixed, it loads.
    WriteFile("assets/Bad.asset.json", R"({"type": "TestSettings", "gravity": 2})");
    // This is the path that has just failed twice, so a remembered failure or a half-filled asset
    // would show up here.
    EXPECT_FLOAT_EQ(engine::AssetDatabase::Get().Load<TestSettings>("assets/Bad.asset.json")->gravity, 2.0f);
}

// Builds a scene with one chain of objects, each the only child of the one before. Nested(2) gives
// {"objects": [{"name": "n", "children": [{"name": "n", "children": []}]}]}. Every object opened
// by the first loop is closed by the second, so the text is valid JSON at any depth and only the
// nesting can be refused. Loops are used instead of recursion, so a depth of 100000 costs no stack
// here.
std::string Nested(int depth) {
    std::string s = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) s += R"({"name": "n", "children": [)";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "]}";
}

// Checks both sides of the limit: exactly kMaxNesting levels load, and one more is refused.
TEST_F(StrictLoadTest, NestingPastTheLimitIsAContentErrorNotACrash) {
    auto& sm = world.GetSystem<engine::SceneManager>();
    const int limit = engine::detail::SceneBuilder::kMaxNesting;
    WriteFile("scenes/Deep.scene.json", Nested(limit));
    engine::Scene& deep = sm.LoadSceneNow("scenes/Deep.scene.json");
    EXPECT_EQ(deep.rootCount(), 1);
    // The scene has to go before the loop, which expects a scene count of 0 after each failed
    // load. The reference deep must not be used after this.
    sm.UnloadScene(deep);
    // One level too many tests the exact edge. The depth of 100000 tests that the descent stops at
    // the limit, since a recursion that followed the file all the way down could exhaust the
    // stack.
    for (int depth : {limit + 1, 100000}) {
        SCOPED_TRACE(depth);
        WriteFile("scenes/Deep.scene.json", Nested(depth));
        try {
            sm.LoadSceneNow("scenes/Deep.scene.json");
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& e) {
            // The object refused is the first child of the deepest one allowed, so the error names
            // that allowed parent and its children[0]. Both depths stop at the same place and
            // expect the same error.
            EXPECT_EQ(e.field(), "children[0]");
            // The path holds limit names of one letter with limit - 1 slashes between them: a
            // limit of 256 gives 256 + 255 = 511 characters.
            EXPECT_EQ(e.objectPath().size(), static_cast<size_t>(limit) * 2 - 1) << "n/n/.../n";
            // The number is written out here while the depths above come from kMaxNesting, so
            // changing the limit means changing this text too.
            EXPECT_NE(e.problem().find("nested more than 256 levels"), std::string::npos) << e.problem();
        }
        EXPECT_EQ(sm.sceneCount(), 0);
    }
}

// LoadScene reports failure through its operation and the log, where LoadSceneNow throws. The
// scene already loaded must survive, even though a single mode load would replace it on success.
TEST_F(StrictLoadTest, AFailedLoadLogsOneLineAndKeepsTheLoadedScenes) {
    auto& sm = world.GetSystem<engine::SceneManager>();
    sm.LoadSceneNow("Beta");
    WriteFile("scenes/Bad.scene.json", kBadFiles[5].text);
    auto op = sm.LoadScene("scenes/Bad.scene.json");  // single mode
    // The operation needs a frame to run; its state is read only after that.
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->failed());
    // ASSERT stops the test here if the count is wrong, as the next line reads the first entry.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_EQ(log.errors()[0], "Content error in \"scenes/Bad.scene.json\", object \"A\", field \"TestProbe.sped\": unknown field (the type has no field of this name)");
    ASSERT_EQ(sm.sceneCount(), 1);
    EXPECT_EQ(sm.GetActiveScene()->name(), "Beta");
    // Zero covers both sides: no probe was destroyed with Beta, and none was built for the bad
    // scene and then thrown away.
    EXPECT_EQ(Probe::Destroyed(), 0);
}

}  // namespace
}  // namespace test
