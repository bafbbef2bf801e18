/*
 * Pins down the text form of the level list, how a scene path becomes a level name, which authored
 * level a progress number selects and when a success rewrites the list. The first groups work on
 * plain values. The progression group goes through the preferences instead: it stores "LevelList"
 * and "Level", calls LevelSuccess on a game manager and reads both keys back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LevelsFixture.h"
#include "levels/GameManager.h"
#include "levels/LevelList.h"
#include "levels/LevelManager.h"

namespace {

TEST(LevelListJson, WritesCompactText) {
    EXPECT_EQ((LevelList{{3, 1, 2}}).ToJson(), R"({"levels":[3,1,2]})");
    EXPECT_EQ(LevelList{}.ToJson(), R"({"levels":[]})");
    EXPECT_EQ((LevelList{{2147483647, 0}}).ToJson(), R"({"levels":[2147483647,0]})");
}

TEST(LevelListJson, ReadsAnyValidDocumentWithALevelsArray) {
    struct Case {
        const char* text;
        std::vector<int32_t> levels;
    } cases[] = {
        {R"({"levels":[3,1,2]})", {3, 1, 2}},
        {R"({"levels":[]})", {}},
        {" {\n \"levels\" : [ 0 , 7 ] }\t", {0, 7}},
        {R"({"note":"x\"y\u00e9","levels":[4],"more":{"a":[true,false,null,-1.5e3]}})", {4}},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that the last check shows a successful parse clears the message; an
        // untouched string would still read "unset".
        std::string problem = "unset";
        auto list = LevelList::Parse(c.text, &problem);
        ASSERT_TRUE(list) << c.text << ": " << problem;
        EXPECT_EQ(list->levels, c.levels) << c.text;
        EXPECT_EQ(problem, "");
    }
}

// Some texts hold whole numbers and still fail: 1e2 equals 100 but is not written as an integer,
// and 4294967296 is 2 to the 32nd, which would wrap to 0 in 32 bits. Each refusal must also leave
// a message.
TEST(LevelListJson, RejectsWhatIsNotAListOfNonNegativeIntegers) {
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const char* cases[] = {
        "",
        "garbage",
        R"([0,1,2])",
        R"({"levels":[0,1,2])",
        R"({"levels":[0,1,2]} trailing)",
        R"({"levels":"0,1,2"})",
        R"({"levels":[0,-1]})",
        R"({"levels":[1.5]})",
        R"({"levels":[1e2]})",
        R"({"levels":[4294967296]})",
        R"({"levels":[01]})",
        R"({"levels":[0,]})",
        R"({"other":[0]})",
        R"({"levels":[0],})",
    };
    for (const char* text : cases) {
        std::string problem;
        EXPECT_FALSE(LevelList::Parse(text, &problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
    std::string problem;
    // Apart from its 200 nested arrays this document is well formed and has a levels array, so the
    // depth is what gets it refused, and the message has to say so.
    EXPECT_FALSE(LevelList::Parse(R"({"x":)" + deep + R"(,"levels":[]})", &problem));
    EXPECT_NE(problem.find("nested"), std::string::npos) << problem;
}

// Folders and the ending go, but a name that starts with a dot keeps its first part: ".scene.json"
// gives ".scene", not an empty name.
TEST(LevelManagerNames, NameFromPath) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"scenes/levels/Level03.scene.json", "Level03"},
        {"content/scenes/Holder.level", "Holder"},
        {"scenes/Holder", "Holder"},
        {"Holder", "Holder"},
        {"a/b/.scene.json", ".scene"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LevelManager::NameFromPath(c.path), c.name) << c.path;
}

// Floor modulo differs from the C++ remainder below zero: -7 % 3 is -1, while the floor form gives
// 2, so the list 2, 3, 4 yields 4. An empty list or no scenes gives -1.
TEST(LevelManagerChoice, PicksListEntryThenAuthoredLevelByFloorModulo) {
    struct Case {
        int levelId;
        std::vector<int32_t> list;
        int scenes;
        int expected;
    } cases[] = {
        {0, {0, 1, 2, 3, 4}, 5, 0},  {12, {3, 4, 5, 6, 7, 8, 9}, 10, 8},  // entry 12 mod 7 = 5 holds 8
        {4, {0, 1, 2, 3, 4}, 3, 1},   // entry 4 is outside 3 scenes: 4 mod 3
        {-1, {0, 1, 2, 3, 4}, 5, 4},  // negative progress wraps to the last entry
        {-7, {2, 3, 4}, 5, 4},       {3, {}, 5, -1},
        {3, {0, 1}, 0, -1},
    };
    for (const Case& c : cases) {
        LevelManager m;
        m.levelType = LevelTypes::Scene;
        m.scenes.resize(static_cast<size_t>(c.scenes));
        m.levelList.levels = c.list;
        m.levelId = c.levelId;
        EXPECT_EQ(m.ChooseLevelIndex(), c.expected) << "level " << c.levelId;
    }
}

// ---- advancing on success --------------------------------------------------------------------

class ProgressionRuleTest : public test::LevelsTest {
protected:
    GameManager* Game(int total, int loopStart, bool shuffle = false) {
        auto* g = Make("game")->AddComponent<GameManager>();
        g->totalLevelCount = total;
        g->tutorialLevelCount = loopStart;
        g->shuffle = shuffle;
        return g;
    }
};

// Let L be the level after the increment, N the level count and n the stored list's length. In
// these rows a usable list is rebuilt when L - N is a multiple of n: level 16 of 10 gives L = 17,
// and 17 - 10 = 7 is one full round of seven entries. Unshuffled, the result then reads the same
// as before. A negative loop start acts as 0.
TEST_F(ProgressionRuleTest, RebuildsTheLoopingListWhenTheLoopComesRound) {
    struct Case {
        const char* storedList;  // nullptr: key absent
        int total, loopStart, level;
        int expectedLevel;
        const char* expectedList;  // nullptr: key absent afterwards
    } cases[] = {
        {R"({"levels":[0,1,2,3,4]})", 5, 2, 4, 5, R"({"levels":[2,3,4]})"},  // L = n
        {R"({"levels":[2,3,4]})", 5, 2, 6, 7, R"({"levels":[2,3,4]})"},      // 7 - 5 = 2: kept
        {R"({"levels":[2,3,4]})", 5, 2, 7, 8, R"({"levels":[2,3,4]})"},      // 8 - 5 = 3: rebuilt
        {R"({"levels":[0,1,2,3,4]})", 5, 2, 1, 2, R"({"levels":[0,1,2,3,4]})"},
        {R"({"levels":[3,4,5,6,7,8,9]})", 10, 3, 16, 17, R"({"levels":[3,4,5,6,7,8,9]})"},
        // No usable list: n = 0, rebuilt only when L equals the level count.
        {nullptr, 5, 2, 0, 1, nullptr},
        {nullptr, 5, 2, 4, 5, R"({"levels":[2,3,4]})"},
        {"not json", 5, 2, 2, 3, "not json"},
        {"not json", 5, 2, 4, 5, R"({"levels":[2,3,4]})"},
        {R"({"levels":[]})", 3, 0, 2, 3, R"({"levels":[0,1,2]})"},
        // A loop start beyond the level count removes what there is.
        {R"({"levels":[0,1,2]})", 3, 9, 2, 3, R"({"levels":[]})"},
        {R"({"levels":[0,1,2]})", 3, -4, 2, 3, R"({"levels":[0,1,2]})"},
    };
    for (const Case& c : cases) {
        // Without this, a row with an absent list would inherit the one stored by the row before.
        engine::Prefs::DeleteAll();
        if (c.storedList) engine::Prefs::SetString("LevelList", c.storedList);
        engine::Prefs::SetInt("Level", c.level);
        GameManager* g = Game(c.total, c.loopStart);
        EXPECT_NO_THROW(g->LevelSuccess(nullptr));
        SCOPED_TRACE(std::string(c.storedList ? c.storedList : "(absent)") + " level " +
                     std::to_string(c.level));
        EXPECT_EQ(engine::Prefs::GetInt("Level", -99), c.expectedLevel);
        if (c.expectedList)
            EXPECT_EQ(engine::Prefs::GetString("LevelList"), c.expectedList);
        else
            EXPECT_FALSE(engine::Prefs::HasKey("LevelList"));
    }
}

// Level 9 becomes 10, the level count, which triggers the rebuild. The shuffled order is unknown,
// so the entries are sorted first; comparing with 3 to 9 then catches a lost or doubled level, or
// one from before the loop start.
TEST_F(ProgressionRuleTest, ShuffledRebuildKeepsEveryLoopLevelOnce) {
    engine::Prefs::SetString("LevelList", R"({"levels":[0,1,2,3,4,5,6,7,8,9]})");
    engine::Prefs::SetInt("Level", 9);
    Game(10, 3, true)->LevelSuccess(nullptr);
    auto list = LevelList::Parse(engine::Prefs::GetString("LevelList"));
    ASSERT_TRUE(list);
    std::vector<int32_t> sorted = list->levels;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
