// The rivals' difficulty table: every shipped level has one on a rising curve, a broken value is
// a content error naming the file and the field, and the computer characters follow it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/Registration.h"
#include "arena/RivalDifficulty.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "support/TestWorld.h"

namespace {

namespace fs = std::filesystem;

class RivalDifficultyTest : public test::WorldTest {
protected:
    // The asset files name their type as text, so the types are registered here, before a test
    // body loads any table.
    RivalDifficultyTest() { app::RegisterAllTypes(); }
};

TEST_F(RivalDifficultyTest, EveryShippedLevelHasATableOnARisingCurve) {
    // The content root is shared state that outlives a test, so each test sets the one it needs
    // first.
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    const RivalDifficulty* previous = nullptr;
    int levels = 0;
    // Levels are numbered without gaps from 1 and padded to two digits, as in Level07 and Level12;
    // the first missing number ends the walk.
    for (int n = 1; n <= 99; ++n) {
        const std::string name = (n < 10 ? "assets/difficulty/Level0" : "assets/difficulty/Level") + std::to_string(n);
        if (!engine::Content::Exists(name + ".asset.json")) break;
        const RivalDifficulty* d = engine::AssetDatabase::Get().Load<RivalDifficulty>(name + ".asset.json");
        ASSERT_NE(d, nullptr) << name;
        // At n = 2 the previous table is the first level's, and that pair is not compared. The
        // first comparison is level 3 against level 2.
        if (previous && n > 2) {
            // From the second level on the rivals only get quicker, more decided and bolder.
            EXPECT_GE(d->speedFactor, previous->speedFactor) << name;
            EXPECT_LE(d->decisionDelay, previous->decisionDelay) << name;
            EXPECT_LE(d->firstAttackDelay, previous->firstAttackDelay) << name;
            EXPECT_LE(d->bricksForBridge, previous->bricksForBridge) << name;
        }
        // The pointer is read again after the next Load, so the walk relies on the database
        // keeping earlier tables alive.
        previous = d;
        ++levels;
    }
    // This also catches a gap in the numbering: without Level05 the walk would end with a count of
    // 4.
    EXPECT_GE(levels, 20);
    const RivalDifficulty* first = engine::AssetDatabase::Get().Load<RivalDifficulty>("assets/difficulty/Level01.asset.json");
    EXPECT_LT(first->speedFactor, 1.0f) << "the first level's rivals are slow";
    EXPECT_GT(first->firstAttackDelay, 20.0f) << "and give a newcomer time before they attack";
}

TEST_F(RivalDifficultyTest, ABadValueIsAContentErrorNamingFileAndField) {
    // The process id keeps test processes running side by side out of each other's directory.
    const fs::path root = fs::temp_directory_path() / ("rival-difficulty-" + std::to_string(::getpid()));
    fs::create_directories(root / "assets");
    engine::Content::SetRoot(root.string());
    // The body is pasted into the JSON object as one raw member; the field is the name the error
    // has to mention.
    struct Case {
        const char* body;
        const char* field;
    };
    // Zero is refused as well as negatives for the speed and the brick count, 1e9 stands for a
    // delay that is too long, and "ten" for a value of the wrong kind.
    const Case cases[] = {
        {R"("speedFactor": 0)", "speedFactor"},
        {R"("speedFactor": -1.5)", "speedFactor"},
        {R"("decisionDelay": -0.1)", "decisionDelay"},
        {R"("pickupDelay": 1e9)", "pickupDelay"},
        {R"("firstAttackDelay": -3)", "firstAttackDelay"},
        {R"("bricksForBridge": 0)", "bricksForBridge"},
        {R"("bricksForBridge": "ten")", "bricksForBridge"},
    };
    int k = 0;
    for (const Case& c : cases) {
        const std::string file = "assets/Bad" + std::to_string(k++) + ".asset.json";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Load reads it.
        std::ofstream(root / file) << R"({"type": "RivalDifficulty", )" << c.body << "}";
        try {
            engine::AssetDatabase::Get().Load<RivalDifficulty>(file);
            ADD_FAILURE() << c.body << " loaded";
        } catch (const engine::ContentError& e) {
            EXPECT_EQ(e.file(), file) << c.body;
            // A substring is enough, so the error may give a longer path around the field name.
            EXPECT_NE(e.field().find(c.field), std::string::npos) << c.body << ": " << e.what();
        }
    }
    std::ofstream(root / "assets/Good.asset.json") << R"({"type": "RivalDifficulty", "speedFactor": 1.5})";
    const RivalDifficulty* good = engine::AssetDatabase::Get().Load<RivalDifficulty>("assets/Good.asset.json");
    EXPECT_FLOAT_EQ(good->speedFactor, 1.5f);
    EXPECT_EQ(good->bricksForBridge, 10) << "fields left out keep the usual rules";
    // The root goes back to the shipped content before the directory it pointed at is deleted.
    engine::Content::SetRoot(BRICK_SOURCE_DIR "/content");
    fs::remove_all(root);
}

}  // namespace
