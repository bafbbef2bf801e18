/*
 * Supplies content tests with reflected types and a private content root they may write to.
 * Reflect on Probe, Stat and TestSettings hands each field to a visitor under the name used for it
 * in data. Probe also records its Awake and OnDestroy calls in process-wide statics, which the
 * ContentTest constructor resets so that one test does not see another's entries. That constructor
 * also registers the types and redirects the content root before the test body runs.
 */
#pragma once
// Test types with a field of every kind, and a world whose content root is a scratch copy of
// tests/engine_content/data (so that a test may add files of its own).

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/content/AssetDatabase.h"
#include "engine/content/Content.h"
#include "support/TestWorld.h"

namespace test {

// The values have a gap, so an enumerator's position in the list cannot pass for its value.
enum class Mood { Calm = 0, Angry = 5 };

// A plain struct with no engine base class; Probe holds it both directly and in a vector to cover
// nested fields.
struct Stat {
    std::string key;
    int value = 0;
    std::vector<float> weights;
    void Reflect(engine::FieldVisitor& v) {
        v.Field("key", key);
        v.Field("value", value);
        v.Field("weights", weights);
    }
};

// Holds a reference to its own type, so assets can form chains or loops, and one to a scene
// object.
class TestSettings : public engine::Asset {
public:
    float gravity = 9.8f;
    engine::Ref<TestSettings> next;
    engine::Ref<engine::SceneObject> prefab;
    void Reflect(engine::FieldVisitor& v) override {
        v.Field("gravity", gravity);
        v.Field("next", next);
        v.Field("prefab", prefab);
    }
};

class OtherAsset : public engine::Asset {};

// Several defaults are not zero (count 1, speed 2.5, label "x"), so a field left out of the data
// can be told from one that was cleared.
class Probe : public engine::Behaviour {
public:
    bool flag = false;
    int count = 1;
    float speed = 2.5f;
    std::string label = "x";
    Mood mood = Mood::Calm;
    engine::Vector2 v2;
    engine::Vector3 v3;
    engine::Vector4 v4;
    engine::Quaternion rot;
    engine::Color color = engine::Color::white();
    engine::Rect rect;
    engine::LayerMask mask;
    engine::AnimationCurve curve;
    engine::Ref<engine::SceneObject> other;
    engine::Ref<engine::Transform> target;
    engine::Ref<Probe> peer;
    engine::Ref<TestSettings> settings;
    std::vector<int> ints;
    std::vector<engine::Ref<Probe>> peers;
    std::vector<bool> bools;
    Stat stat;
    std::vector<Stat> stats;

    // A field is visible to the visitor only if it is listed here, so a new member needs its own
    // line.
    void Reflect(engine::FieldVisitor& v) override {
        v.Field("flag", flag);
        v.Field("count", count);
        v.Field("speed", speed);
        v.Field("label", label);
        v.Field("mood", mood);
        v.Field("v2", v2);
        v.Field("v3", v3);
        v.Field("v4", v4);
        v.Field("rot", rot);
        v.Field("color", color);
        v.Field("rect", rect);
        v.Field("mask", mask);
        v.Field("curve", curve);
        v.Field("other", other);
        v.Field("target", target);
        v.Field("peer", peer);
        v.Field("settings", settings);
        v.Field("ints", ints);
        v.Field("peers", peers);
        v.Field("bools", bools);
        v.Field("stat", stat);
        v.Field("stats", stats);
    }

    // What each Awake saw: "object:label:peer label or -:children of the root".
    static std::vector<std::string>& AwakeLog() {
        // A function-local static lets the header define the log without a separate source file,
        // and all probes share it.
        static std::vector<std::string> log;
        return log;
    }
    static int& Destroyed() {
        static int n = 0;
        return n;
    }
    void Awake() override {
        // A probe labelled a on object Box, with no peer and two children under its root, logs
        // "Box:a:-:2". Reading the peer's label here shows whether references and the peer's own
        // fields were already filled in when Awake ran.
        AwakeLog().push_back(sceneObject().name + ":" + label + ":" + (peer ? peer->label : "-") + ":" +
                             std::to_string(transform().root().childCount()));
    }
    void OnDestroy() override { ++Destroyed(); }
};

// A component whose type is never registered.
class Unregistered : public engine::Component {};

// Called for each test, so registering the same names again in one process has to be harmless.
// Unregistered is left out on purpose.
inline void RegisterTestTypes() {
    engine::RegisterEnum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    engine::RegisterType<Probe>("TestProbe");
    engine::RegisterType<TestSettings>("TestSettings");
    engine::RegisterType<OtherAsset>("OtherAsset");
}

class ContentTest : public WorldTest {
protected:
    ContentTest() {
        RegisterTestTypes();
        Probe::AwakeLog().clear();
        Probe::Destroyed() = 0;
        namespace fs = std::filesystem;
        root_ = fs::temp_directory_path() /
                ("brick-content-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same pid and test name may have left; the copy below
        // does not overwrite, so it would throw on a file that already exists.
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::copy(BRICK_SOURCE_DIR "/tests/engine_content/data", root_ / "content", fs::copy_options::recursive);
        engine::Content::SetRoot((root_ / "content").string());
    }
    ~ContentTest() override {
        // Goes back to the source tree's content folder, not to whatever root was set before, and
        // does so before the scratch copy disappears.
        engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
        std::error_code ec;
        // The error_code overload reports a failed removal through ec, because an exception
        // leaving a destructor would end the process.
        std::filesystem::remove_all(root_, ec);
    }
    // rel is relative to the scratch content root. Missing folders are created, an existing file
    // is replaced, and the stream closes with the statement, so the file can be loaded at once.
    void WriteFile(const std::string& rel, const std::string& text) {
        auto p = root_ / "content" / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::filesystem::path root_;
};

}  // namespace test
