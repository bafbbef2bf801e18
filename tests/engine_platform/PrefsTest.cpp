/*
 * Tests the settings store mostly by writing through one PrefsStore and reading through another
 * opened on the same folder, so the compared values have been through the disk. Tests that need
 * the frame loop use engine::Prefs, which reaches the store of the current world. Damage is made
 * by overwriting prefs.json and prefs.json.bak after WriteTwoGenerations, while failing system
 * calls come from kFaulty, which reads what to fail from the global g_faults. The number of log
 * lines matters as much as the values, so several tests clear the log once their setup is done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "PlatformFixture.h"
#include "support/OwnedWorld.h"
#include "engine/platform/Prefs.h"

namespace {

using engine::PrefsStore;
using engine::PrefType;
using test::PlatformTest;

// Compares the bytes because == takes -0.0f and 0.0f for equal, and a lost sign would go unseen.
bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

TEST_F(PlatformTest, TypedValuesAndReadingAnotherTypeGivesTheDefault) {
    PrefsStore s(dir.path);
    s.SetInt("Level", 4);
    s.SetFloat("Speed", 2.5f);
    s.SetString("Name", "isle");
    EXPECT_EQ(s.GetInt("Level"), 4);
    EXPECT_EQ(s.GetFloat("Speed"), 2.5f);
    EXPECT_EQ(s.GetString("Name"), "isle");
    EXPECT_EQ(s.GetInt("Missing", 7), 7);
    EXPECT_EQ(s.GetString("Missing", "d"), "d");

    // Each key is asked for in the two types it does not hold. The defaults differ from the stored
    // values, so a silent conversion would show: "Speed" read as an int must give -9, not 2.
    struct Case {
        const char* key;
        PrefType stored;
    };
    for (Case c :
         {Case{"Level", PrefType::Int}, Case{"Speed", PrefType::Float}, Case{"Name", PrefType::String}}) {
        SCOPED_TRACE(c.key);
        if (c.stored != PrefType::Int) {
            EXPECT_EQ(s.GetInt(c.key, -9), -9);
        }
        if (c.stored != PrefType::Float) {
            EXPECT_EQ(s.GetFloat(c.key, -9.5f), -9.5f);
        }
        if (c.stored != PrefType::String) {
            EXPECT_EQ(s.GetString(c.key, "dflt"), "dflt");
        }
        EXPECT_EQ(s.TypeOf(c.key), c.stored);  // the key is left as it was
        EXPECT_TRUE(s.HasKey(c.key));
    }
    EXPECT_EQ(s.GetInt("Level"), 4);

    // Setting another type replaces the value and its type.
    s.SetString("Level", "five");
    // The type changes along with the value, so the earlier 4 is gone and an int read of the same
    // key falls back to its default, 0.
    EXPECT_EQ(s.TypeOf("Level"), PrefType::String);
    EXPECT_EQ(s.GetInt("Level", 0), 0);

    s.DeleteKey("Speed");
    EXPECT_FALSE(s.HasKey("Speed"));
    s.DeleteAll();
    EXPECT_EQ(s.size(), 0u);
}

TEST_F(PlatformTest, EveryKeyAndValueSurvivesAFreshStore) {
    // The explicit length is needed: built from the bare literal, the string would stop at the
    // zero byte and hold just "a".
    const std::string nul("a\0b", 3);
    const std::string badUtf8 = "\xff\xfe bytes \xc3";  // not UTF-8: kept byte for byte
    const std::string keys[] = {"",
                                "plain",
                                "with \"quotes\" and \\ slash",
                                "line\nbreak\ttab\x01",
                                "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93 \xf0\x9f\xa7\xb1",
                                nul,
                                badUtf8,
                                "Currency0"};
    // Values that a careless text form would lose: 0.1f needs enough digits, -0.0f its sign, and
    // denorm_min disappears if tiny numbers are flushed to zero. Infinity and NaN have no number
    // form in JSON. 16777217 is 2^24 + 1, which a float cannot hold, so the literal is already
    // 16777216 here.
    const float floats[] = {0.1f,
                            -0.0f,
                            1e10f,
                            16777217.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            3.14159274f};
    const int ints[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 42};
    const std::string bigString(20000, 'x');
    {
        PrefsStore s(dir.path);
        // Each key stores the next one in the list and the last wraps round to the first, so ""
        // holds "plain" and "Currency0" holds "". Every odd string is thereby tested both as a key
        // and as a value.
        for (size_t i = 0; i < std::size(keys); ++i) s.SetString(keys[i], keys[(i + 1) % std::size(keys)]);
        for (size_t i = 0; i < std::size(floats); ++i) s.SetFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(ints); ++i) s.SetInt("i" + std::to_string(i), ints[i]);
        s.SetString("big", bigString);
        s.SetString("LevelList", R"({"levels":[0,1,2]})");
        ASSERT_TRUE(s.Save());
    }
    PrefsStore s(dir.path);
    for (size_t i = 0; i < std::size(keys); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.TypeOf(keys[i]), PrefType::String);
        EXPECT_EQ(s.GetString(keys[i]), keys[(i + 1) % std::size(keys)]);
    }
    for (size_t i = 0; i < std::size(floats); ++i) {
        SCOPED_TRACE(i);
        // The default 123 is not in the list, so a lost key fails the comparison instead of
        // passing by chance.
        float got = s.GetFloat("f" + std::to_string(i), 123.0f);
        // NaN has to be asked for by kind; its exact bits are not required to survive.
        if (std::isnan(floats[i]))
            EXPECT_TRUE(std::isnan(got));
        else
            EXPECT_TRUE(SameBits(got, floats[i])) << got << " vs " << floats[i];
    }
    for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(s.GetInt("i" + std::to_string(i), 5), ints[i]);
    EXPECT_EQ(s.GetString("big"), bigString);
    EXPECT_EQ(s.GetString("LevelList"), R"({"levels":[0,1,2]})");
    // 8 strings, 11 floats, 5 ints, "big" and "LevelList" make 26. The count also shows that no
    // two odd keys were merged into one and that nothing extra was read back.
    EXPECT_EQ(s.size(), std::size(keys) + std::size(floats) + std::size(ints) + 2);
    EXPECT_TRUE(log.errors().empty());
}

// Sets a value in Update and looks at the disk in LateUpdate of the same frame.
struct FrameWriter : engine::Behaviour {
    std::string folder;
    // Starts as true so that the test fails if LateUpdate does not run at all.
    bool onDiskInLateUpdate = true;
    void Update() override { engine::Prefs::SetInt("Level", 3); }
    // A temporary store has to load from the folder, so it shows what is on disk and not what the
    // world's own store holds in memory.
    void LateUpdate() override { onDiskInLateUpdate = PrefsStore(folder).HasKey("Level"); }
};

TEST_F(PlatformTest, WritesReachTheDiskAtTheEndOfTheirFrameOnly) {
    // The disk checks below look in dir.path, so the world's store must be shown to use that
    // folder first.
    auto& store = world.GetSystem<PrefsStore>();
    EXPECT_EQ(store.folder(), dir.path);
    auto* w = world.CreateObject("writer")->AddComponent<FrameWriter>();
    w->folder = dir.path;
    Frames(1);
    EXPECT_FALSE(w->onDiskInLateUpdate);
    EXPECT_EQ(PrefsStore(dir.path).GetInt("Level"), 3);
    EXPECT_EQ(store.writeCount(), 1);

    // Unchanged values are not written again.
    Frames(3);
    // FrameWriter set Level to 3 again in each of these frames. If an equal value counted as a
    // change, the count would now be 4.
    EXPECT_EQ(store.writeCount(), 1);

    // A write between frames waits for the next frame's end.
    w->sceneObject().SetActive(false);
    // The writer is switched off, so these two calls are the pending changes. They share one write
    // at the end of the next frame, which carries the last value and takes the count from 1 to 2.
    engine::Prefs::SetFloat("Speed", 1.5f);
    engine::Prefs::SetFloat("Speed", 1.75f);
    EXPECT_FALSE(PrefsStore(dir.path).HasKey("Speed"));
    Frames(1);
    EXPECT_EQ(PrefsStore(dir.path).GetFloat("Speed"), 1.75f);
    EXPECT_EQ(store.writeCount(), 2);

    // Quitting writes what is pending.
    engine::Prefs::DeleteKey("Level");
    // No frame runs between the deletion and this call, so the write has to come from quitting
    // itself.
    world.Quit();
    EXPECT_FALSE(PrefsStore(dir.path).HasKey("Level"));
}

// While the inner world lives, the static calls go to its store; once it is destroyed they go back
// to the outer one. The outer LevelList is still only in memory when the inner store loads, which
// is why the inner one cannot see it.
TEST_F(PlatformTest, StaticAccessUsesTheCurrentRuntimesStore) {
    engine::Prefs::SetString("LevelList", "{}");
    {
        test::OwnedWorld inner;  // a new runtime opens its own store on the same folder
        EXPECT_FALSE(engine::Prefs::HasKey("LevelList"));
        engine::Prefs::SetInt("Level", 9);
    }  // written on destruction
    EXPECT_EQ(&engine::Prefs::Store(), world.FindSystem<PrefsStore>());
    // The outer store kept its unsaved value while another store wrote to the same folder.
    EXPECT_EQ(engine::Prefs::GetString("LevelList"), "{}");
    ASSERT_TRUE(engine::Prefs::Save());
    EXPECT_EQ(PrefsStore(dir.path).GetString("LevelList"), "{}");
}

// Two generations on disk: the backup holds Level 1, the main file Level 2.
void WriteTwoGenerations(const std::string& folder) {
    // The second Save turns the file of the first into the backup, so both calls are needed.
    // LevelList is not set again and is therefore the same in both files, which leaves Level to
    // tell them apart. The function returns void because ASSERT_TRUE requires it.
    PrefsStore s(folder);
    s.SetInt("Level", 1);
    s.SetString("LevelList", "[1]");
    ASSERT_TRUE(s.Save());
    s.SetInt("Level", 2);
    ASSERT_TRUE(s.Save());
}

// One way to spoil prefs.json: the text replaces the whole file, and the problem is looked for as
// a substring of the logged error.
struct Damage {
    const char* name;
    std::string text;
    const char* problem;  // part of the log line
};

// The rows go from text that does not parse, through JSON of the wrong shape, to single bad
// entries. 4294967296 is 2^32, which would turn into 0 if cut to 32 bits instead of refused. The
// huge integer has 339 digits, beyond the 1.8e308 or so that a double can reach. The "ELF" literal
// is split because E is a hex digit and would be taken into the \x7f escape.
std::vector<Damage> Damages() {
    return {
        {"truncated", R"({"format":1,"entries":[{"key":"Level","int":2})", "not valid JSON"},
        {"garbage",
         "\x7f"
         "ELF\x01\x02",
         "not valid JSON"},
        {"empty", "", "is empty"},
        {"not an object", "[1,2]", "not a JSON object"},
        {"newer format", R"({"format":2,"entries":[]})", "format 2"},
        {"no entries", R"({"format":1})", "no \"entries\""},
        {"int of wrong type", R"({"format":1,"entries":[{"key":"Level","int":"2"}]})",
         "\"int\" is not an integer"},
        {"int out of range", R"({"format":1,"entries":[{"key":"Level","int":4294967296}]})", "out of range"},
        {"duplicate key", R"({"format":1,"entries":[{"key":"a","int":1},{"key":"a","int":2}]})",
         "appears twice"},
        {"no value", R"({"format":1,"entries":[{"key":"a"}]})", "exactly one value"},
        {"bad base64", R"({"format":1,"entries":[{"key64":"!!","int":1}]})", "bad \"key64\""},
        // Numbers past a double are a range error of the JSON reader, not a syntax error.
        {"number too large", "1e400", "number overflow"},
        {"float too large", R"({"format":1,"entries":[{"key":"x","float":1e400}]})", "number overflow"},
        {"huge integer", std::string(338, '4') + "5", "number overflow"},
    };
}

TEST_F(PlatformTest, DamagedFileFallsBackToTheBackup) {
    for (const Damage& d : Damages()) {
        SCOPED_TRACE(d.name);
        // A new folder for each row keeps the .damaged and .bak files of one case out of the next.
        test::TempFolder folder;
        WriteTwoGenerations(folder.path);
        const std::string main = folder.File("prefs.json");
        test::WriteFile(main, d.text);
        log.Clear();

        PrefsStore s(folder.path);
        EXPECT_EQ(s.GetInt("Level"), 1);
        EXPECT_EQ(s.GetString("LevelList"), "[1]");
        // One error line has to carry everything: the path of the file, what is wrong with it and
        // that the backup was used.
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(main), std::string::npos) << log.errors()[0];
        EXPECT_NE(log.errors()[0].find(d.problem), std::string::npos) << log.errors()[0];
        EXPECT_NE(log.errors()[0].find("backup"), std::string::npos);
        // The damaged file is kept aside, untouched, and the main file comes back at the next write.
        EXPECT_EQ(test::ReadFile(main + ".damaged"), d.text);
        // Nothing was set, yet the store is dirty after loading from the backup; otherwise Save
        // would have nothing to do and the main file would stay missing.
        EXPECT_TRUE(s.dirty());
        ASSERT_TRUE(s.Save());
        EXPECT_EQ(PrefsStore(folder.path).GetInt("Level"), 1);
        // The save must not push the damaged file into the backup's place, so the backup still
        // holds Level 1 afterwards.
        EXPECT_NE(test::ReadFile(main + ".bak").find(R"("key":"Level","int":1)"), std::string::npos);
    }
}

TEST_F(PlatformTest, BothFilesDamagedStartsEmptyWithOneLine) {
    WriteTwoGenerations(dir.path);
    test::WriteFile(dir.File("prefs.json"), "{\"format\":1,\"entr");
    // The length 4 is given because the constructor would otherwise stop at the first zero byte
    // and write an empty file.
    test::WriteFile(dir.File("prefs.json.bak"), std::string("\0\0\0\0", 4));
    log.Clear();
    {
        PrefsStore s(dir.path);
        EXPECT_EQ(s.size(), 0u);
        // lines() is checked for the total and errors() for the content, so the single line must
        // be an error and nothing else may be logged beside it.
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.errors().at(0);
        EXPECT_NE(line.find(dir.File("prefs.json")), std::string::npos) << line;
        EXPECT_NE(line.find(dir.File("prefs.json.bak")), std::string::npos) << line;
        EXPECT_NE(line.find("not valid JSON"), std::string::npos) << line;
        EXPECT_NE(line.find("starting with empty settings"), std::string::npos) << line;
        // The store works on as a fresh one.
        s.SetInt("Level", 5);
        EXPECT_TRUE(s.Save());
    }
    log.Clear();
    // The next start loads the file written above without a word, although both files were
    // unusable before.
    EXPECT_EQ(PrefsStore(dir.path).GetInt("Level"), 5);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PlatformTest, MissingMainFileUsesTheBackupWithoutAnError) {
    WriteTwoGenerations(dir.path);
    // A file that is absent is treated differently from one that is damaged: the backup is used in
    // the same way, but the line saying so is not an error.
    std::filesystem::remove(dir.File("prefs.json"));
    log.Clear();
    PrefsStore s(dir.path);
    EXPECT_EQ(s.GetInt("Level"), 1);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(log.Count("missing"), 1);
}

TEST_F(PlatformTest, FirstRunIsSilentAndWritesNothingUntilAChange) {
    // Several levels of the path do not exist, so the first write has to create the parents too.
    PrefsStore s(dir.path + "/not/yet/there");
    EXPECT_EQ(s.size(), 0u);
    // With no change pending, Save succeeds without touching the disk, so even the topmost folder
    // is not created.
    EXPECT_TRUE(s.Save());
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/not"));
    s.SetInt("Level", 1);
    EXPECT_TRUE(s.Save());  // the folder is created on the first write
    EXPECT_EQ(PrefsStore(dir.path + "/not/yet/there").GetInt("Level"), 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(PlatformTest, FailedWriteIsReportedOnceAndKeptPending) {
    // A regular file stands where the store expects its folder, so nothing can be created below
    // it. Unlike removed permissions, this also stops a process running as root.
    test::WriteFile(dir.File("blocker"), "a file where the folder should be");
    // Held by pointer so that the test decides when the destructor runs and can look at the log
    // afterwards.
    auto s = std::make_unique<PrefsStore>(dir.File("blocker"));
    s->SetInt("Level", 1);
    EXPECT_FALSE(s->Save());
    EXPECT_FALSE(s->Save());
    EXPECT_TRUE(s->dirty());
    EXPECT_EQ(s->GetInt("Level"), 1);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find(dir.File("blocker")), std::string::npos) << log.errors()[0];
    s.reset();  // tries once more on the way out, without a second line
    EXPECT_EQ(log.errors().size(), 1u);
}

// ---- the file calls, failing on demand ----------------------------------------------------------

struct Faults {
    std::string unreadable;  // open() of a path ending so fails with this errno
    // Applies to the two settings files, not to every path. As with the other errno fields, zero
    // lets the call through.
    int openErrno = 0;
    int readErrno = 0;      // read() fails
    int fsyncErrno = 0;     // fsync() fails
};
// The lambdas in kFaulty capture nothing, so what they should fail has to be kept in a global.
Faults g_faults;

// The length test has to come before the subtraction, since n - tail.size() is unsigned and would
// wrap for a short path. An empty tail matches nothing. A path ending in "prefs.json.bak" does not
// end in "prefs.json", so callers must name both.
bool EndsWith(const char* s, const std::string& tail) {
    size_t n = std::strlen(s);
    return !tail.empty() && n >= tail.size() && std::strcmp(s + n - tail.size(), tail.c_str()) == 0;
}

// Starts as a copy of the system calls, so those not replaced below work as usual. A replaced call
// fails the way the system does, by setting errno and returning -1.
const engine::PrefsFileCalls kFaulty = [] {
    engine::PrefsFileCalls c = engine::PrefsFileCalls::System();
    c.open = [](const char* p, int f, mode_t m) {
        if (g_faults.openErrno && (EndsWith(p, "prefs.json") || EndsWith(p, "prefs.json.bak"))) {
            errno = g_faults.openErrno;
            return -1;
        }
        return engine::PrefsFileCalls::System().open(p, f, m);
    };
    // The return type is spelled out because -1 is an int while read() gives a ssize_t, and a
    // lambda cannot deduce one type from two different ones.
    c.read = [](int fd, void* b, size_t n) -> ssize_t {
        if (g_faults.readErrno) {
            errno = g_faults.readErrno;
            return -1;
        }
        return engine::PrefsFileCalls::System().read(fd, b, n);
    };
    c.fsync = [](int fd) {
        if (g_faults.fsyncErrno) {
            errno = g_faults.fsyncErrno;
            return -1;
        }
        return engine::PrefsFileCalls::System().fsync(fd);
    };
    return c;
}();

// Both the faults and the installed calls are global, so they are reset on the way in and on the
// way out. The destructor body runs before the base fixture is torn down, so kFaulty is already
// out of use by then.
class FaultyFiles : public PlatformTest {
protected:
    FaultyFiles() {
        g_faults = {};
        engine::PrefsFileCalls::Use(&kFaulty);
    }
    ~FaultyFiles() override {
        g_faults = {};
        engine::PrefsFileCalls::Use(nullptr);
    }
};

TEST_F(FaultyFiles, AReadErrorIsNotDamageTheFilesStayAndNothingIsSaved) {
    struct Case {
        const char* name;
        int openErrno, readErrno;
    };
    for (Case c : {Case{"no permission", EACCES, 0}, Case{"I/O error", 0, EIO}}) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder;
        WriteTwoGenerations(folder.path);
        const std::string main = folder.File("prefs.json"), bak = folder.File("prefs.json.bak");
        // Copies of both files are taken before any fault is switched on, to compare byte for byte
        // at the end.
        const std::string mainText = test::ReadFile(main), bakText = test::ReadFile(bak);
        log.Clear();
        g_faults.openErrno = c.openErrno;
        g_faults.readErrno = c.readErrno;
        {
            PrefsStore s(folder.path);
            // The store is empty because the files could not be read, not because there was
            // nothing in them. Saving from this state would replace good settings with defaults,
            // so the store refuses to write.
            EXPECT_TRUE(s.readOnly());
            EXPECT_EQ(s.size(), 0u) << "plays on defaults";
            ASSERT_EQ(log.errors().size(), 1u);
            EXPECT_NE(log.errors()[0].find("cannot be read"), std::string::npos) << log.errors()[0];
            EXPECT_NE(log.errors()[0].find("nothing is saved"), std::string::npos) << log.errors()[0];
            s.SetInt("Level", 0);
            EXPECT_FALSE(s.Save());
        }  // nor on the way out
        // The faults stay on until the store is gone, so its destructor is covered as well.
        g_faults = {};
        EXPECT_EQ(test::ReadFile(main), mainText);
        EXPECT_EQ(test::ReadFile(bak), bakText);
        EXPECT_FALSE(std::filesystem::exists(main + ".damaged"));
        EXPECT_FALSE(std::filesystem::exists(bak + ".damaged"));
        EXPECT_EQ(PrefsStore(folder.path).GetInt("Level"), 2) << "the next good start finds everything";
    }
}

TEST_F(FaultyFiles, AFailedFsyncFailsTheSaveAndKeepsTheOldFile) {
    WriteTwoGenerations(dir.path);
    const std::string before = test::ReadFile(dir.File("prefs.json"));
    PrefsStore s(dir.path);
    s.SetInt("Level", 3);
    g_faults.fsyncErrno = EIO;
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(s.dirty());
    // The new content must be known to be on disk before it may take the old file's place. With
    // fsync failing, the old file stays as it was and the temporary one is removed.
    EXPECT_EQ(test::ReadFile(dir.File("prefs.json")), before);
    EXPECT_FALSE(std::filesystem::exists(dir.File("prefs.json.tmp")));
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find(std::strerror(EIO)), std::string::npos) << log.errors()[0];
    g_faults = {};
    EXPECT_TRUE(s.Save()) << "the change was kept for the next try";
    EXPECT_EQ(PrefsStore(dir.path).GetInt("Level"), 3);
}

// With a default of 7 and a range of 0 to 100, an int outside goes to the nearer end: -7 gives 0
// and 1000 gives 100. A value of another type gives the default, so the string "3" yields 7. A
// missing key also yields 7, but is normal and not logged.
TEST_F(PlatformTest, OddStoredNumbersAreClampedOnceWithALineNamingTheKey) {
    struct Case {
        const char* name;
        std::function<void(PrefsStore&)> store;
        int expected;
        bool logged;
    };
    const std::vector<Case> cases = {
        {"in range", [](PrefsStore& s) { s.SetInt("k", 5); }, 5, false},
        {"missing", [](PrefsStore&) {}, 7, false},
        {"negative", [](PrefsStore& s) { s.SetInt("k", -7); }, 0, true},
        {"lowest int", [](PrefsStore& s) { s.SetInt("k", INT32_MIN); }, 0, true},
        {"above the top", [](PrefsStore& s) { s.SetInt("k", 1000); }, 100, true},
        {"a string", [](PrefsStore& s) { s.SetString("k", "3"); }, 7, true},
        {"a float", [](PrefsStore& s) { s.SetFloat("k", 3.0f); }, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrefsStore s(dir.path);
        // All cases share one folder, and a store writes pending changes when it is destroyed.
        // Without this, "missing" could find the 5 left by "in range".
        s.DeleteAll();
        c.store(s);
        log.Clear();
        EXPECT_EQ(s.GetIntInRange("k", 7, 0, 100), c.expected);
        EXPECT_EQ(log.errors().size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_NE(log.errors()[0].find("\"k\""), std::string::npos) << log.errors()[0];
            EXPECT_EQ(s.TypeOf("k"), PrefType::Int) << "the fixed value is written back";
            EXPECT_EQ(s.GetInt("k", -1), c.expected);
        }
        // The first read stored the corrected value as an int, so the second finds nothing to
        // correct and adds no line.
        EXPECT_EQ(s.GetIntInRange("k", 7, 0, 100), c.expected);
        EXPECT_EQ(log.errors().size(), c.logged ? 1u : 0u) << "said once";
    }
}

}  // namespace
