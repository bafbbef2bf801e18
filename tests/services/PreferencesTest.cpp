/*
 * Tests the preference manager against the engine's stored settings. Initialize loads each record
 * from the store, or stores the record's default when there is no usable value; after that, reads
 * come from memory and writes go to both. Records are found by the name of their id, and one
 * manager at a time is the shared instance.
 */
#include <memory>
#include <string>

#include "ServicesFixture.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Prefs.h"
#include "services/PlayerPrefsManager.h"

using namespace Tandrix::Managers;

namespace {

// The record names must equal the id names, case included, because that is how a getter finds its
// record.
std::unique_ptr<PlayerPrefsManager> MakeManager(std::string s = "hello", float f = 2.5f, int i = 3) {
    auto m = std::make_unique<PlayerPrefsManager>();
    m->StringPrefs.push_back({"string1", std::move(s)});
    m->FloatPrefs.push_back({"float1", f});
    m->IntPrefs.push_back({"int1", i});
    return m;
}

class PreferencesTest : public test::ServicesTest {};

TEST_F(PreferencesTest, AFirstRunStoresTheDefaultsAndALaterRunReadsThemBack) {
    auto first = MakeManager();
    first->Initialize();
    EXPECT_EQ(engine::Prefs::GetString("string1"), "hello");
    EXPECT_EQ(engine::Prefs::GetFloat("float1"), 2.5f);
    EXPECT_EQ(engine::Prefs::GetInt("int1"), 3);
    EXPECT_EQ(first->GetFloat(PrefFloatID::float1), 2.5f);

    first->SetString(PrefStringID::string1, "changed");
    first->SetFloat(PrefFloatID::float1, 7);
    first->SetInt(PrefIntID::int1, -4);
    EXPECT_EQ(engine::Prefs::GetFloat("float1"), 7.0f);  // written through at once
    Frames(1);                                           // and to disk at the end of the frame

    // A later run: a fresh runtime on the same profile, other authored defaults.
    {
        test::OwnedWorld next;
        // Defaults that differ from the stored values show where a result came from: had the store
        // been ignored, the reads would give "other", 9 and 9.
        auto second = MakeManager("other", 9, 9);
        second->Initialize();
        EXPECT_EQ(second->GetString(PrefStringID::string1), "changed");
        EXPECT_EQ(second->GetFloat(PrefFloatID::float1), 7.0f);
        EXPECT_EQ(second->GetInt(PrefIntID::int1), -4);
    }
}

TEST_F(PreferencesTest, ReadingComesFromMemoryAndWritingGoesThrough) {
    auto m = MakeManager();
    m->Initialize();
    engine::Prefs::SetInt("int1", 50);  // someone else writes the key
    // Still the 3 loaded by Initialize, as the manager does not look at the store again.
    EXPECT_EQ(m->GetInt(PrefIntID::int1), 3);
    m->FloatPrefs[0].SetFloat(1.25f);
    EXPECT_EQ(m->FloatPrefs[0].GetFloatValue(), 1.25f);
    EXPECT_EQ(engine::Prefs::GetFloat("float1"), 1.25f);
}

TEST_F(PreferencesTest, AStoredValueOfAnotherTypeGivesWayToTheDefaultWithALogLine) {
    // Both keys are written before Initialize, each with a type that its record does not have.
    engine::Prefs::SetString("float1", "not a number");
    engine::Prefs::SetInt("string1", 12);
    auto m = MakeManager();
    m->Initialize();
    EXPECT_EQ(m->GetFloat(PrefFloatID::float1), 2.5f);
    EXPECT_EQ(m->GetString(PrefStringID::string1), "hello");
    // The default also replaces the unusable value in the store, so a later run finds a float.
    EXPECT_EQ(engine::Prefs::GetFloat("float1"), 2.5f);
    EXPECT_TRUE(log.Contains("the stored \"float1\" holds a string, not a float"));
    EXPECT_TRUE(log.Contains("the stored \"string1\" holds an integer, not a string"));
}

TEST_F(PreferencesTest, AnIdentifierWithoutARecordIsAClearError) {
    PlayerPrefsManager empty;
    empty.FloatPrefs.push_back({"Float1", 1});  // the match is case-sensitive
    empty.Initialize();
    try {
        empty.GetFloat(PrefFloatID::float1);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("no float record named \"float1\""), std::string::npos)
            << e.what();
    }
    EXPECT_THROW(empty.SetString(PrefStringID::string1, "x"), std::out_of_range);
    EXPECT_THROW(empty.GetInt(static_cast<PrefIntID>(5)), std::out_of_range);
    // The refused SetString must not leave a key behind.
    EXPECT_FALSE(engine::Prefs::HasKey("string1"));
}

TEST_F(PreferencesTest, TheFirstManagerStaysInUseUntilItIsGone) {
    auto first = MakeManager();
    first->Initialize();
    EXPECT_EQ(PlayerPrefsManager::Instance(), first.get());
    auto second = MakeManager();
    second->Initialize();
    EXPECT_EQ(PlayerPrefsManager::Instance(), first.get());
    first.reset();
    // The second manager does not move up by itself; it has to be initialised again once the place
    // is free.
    EXPECT_EQ(PlayerPrefsManager::Instance(), nullptr);
    second->Initialize();
    EXPECT_EQ(PlayerPrefsManager::Instance(), second.get());
}

}  // namespace
