// A process killed while it writes its stored settings leaves the old or the new state, whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>
#include <string>

#include "PlatformFixture.h"
#include "engine/platform/Prefs.h"

namespace {

using engine::PrefsStore;

constexpr int kKeys = 400;

std::string Filler(int generation, int key) {
    // Long enough that a write takes a while, and different in every generation.
    return std::string(200, static_cast<char>('a' + (generation + key) % 26)) + std::to_string(generation);
}

void WriteGeneration(PrefsStore& s, int generation) {
    s.SetInt("generation", generation);
    for (int k = 0; k < kKeys; ++k) {
        std::string key = "key" + std::to_string(k);
        s.SetInt(key + ".i", generation * 1000 + k);
        s.SetFloat(key + ".f", static_cast<float>(generation) + k * 0.25f);
        s.SetString(key + ".s", Filler(generation, k));
    }
}

// Empty when the store holds exactly one generation's state; otherwise what is off.
std::string CheckWhole(const PrefsStore& s, int generation) {
    if (s.size() != 1 + 3 * kKeys) return "has " + std::to_string(s.size()) + " keys";
    for (int k = 0; k < kKeys; ++k) {
        std::string key = "key" + std::to_string(k);
        if (s.GetInt(key + ".i", -1) != generation * 1000 + k ||
            s.GetFloat(key + ".f", -1) != static_cast<float>(generation) + k * 0.25f ||
            s.GetString(key + ".s") != Filler(generation, k))
            return key + " is not from generation " + std::to_string(generation);
    }
    return "";
}

// Tells the parent after every whole save, so that the kill lands during a later write however
// slow the build (sanitizers) makes start-up.
[[noreturn]] void RunWriter(const std::string& folder, int savedFd) {
    engine::SetConsoleLogging(false);
    PrefsStore s(folder);
    for (int g = s.GetInt("generation") + 1;; ++g) {
        WriteGeneration(s, g);
        if (!s.Save()) _exit(3);
        char c = 1;
        if (write(savedFd, &c, 1) != 1) _exit(4);
    }
}

TEST(PrefsCrash, KilledWriterLeavesTheOldOrTheNewStateNeverATornOne) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a WebAssembly process cannot fork a writer to kill";
#endif
    test::TempFolder dir;
    engine::LogCapture log;
    {
        PrefsStore s(dir.path);
        WriteGeneration(s, 0);
        ASSERT_TRUE(s.Save());
    }

    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayMicros(0, 30000);
    int last = 0;
    int advanced = 0;
    for (int round = 0; round < 60; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            RunWriter(dir.path, fds[1]);
        }
        close(fds[1]);
        char c = 0;
        ASSERT_EQ(read(fds[0], &c, 1), 1) << "the writer never finished a save";

        timespec pause{0, delayMicros(rng) * 1000L};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        PrefsStore s(dir.path);
        int generation = s.GetInt("generation", -1);
        ASSERT_GE(generation, last) << "round " << round << " went back in time";
        std::string problem = CheckWhole(s, generation);
        ASSERT_EQ(problem, "") << "round " << round << ": the store " << problem;
        if (generation > last) ++advanced;
        last = generation;
    }
    // Every round saw at least one whole save before its kill.
    EXPECT_EQ(advanced, 60);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

// A kill injected at every file call of a save, just before it and just after it: the
// kill -9 of a real crash lands between calls. Whatever the step, the next start finds the old or
// the new state whole, and goes on saving from there.
int g_killAt = 0;   // the call to die at, counted from 1
bool g_after = false;
int g_calls = 0;

void Step() {
    if (++g_calls == g_killAt && !g_after) _exit(9);
}
void Done() {
    if (g_calls == g_killAt && g_after) _exit(9);
}

const engine::PrefsFileCalls kKilling = [] {
    engine::PrefsFileCalls c;
    c.open = [](const char* p, int f, mode_t m) { Step(); int r = engine::PrefsFileCalls::System().open(p, f, m); Done(); return r; };
    c.read = [](int fd, void* b, size_t n) { Step(); auto r = engine::PrefsFileCalls::System().read(fd, b, n); Done(); return r; };
    c.write = [](int fd, const void* b, size_t n) { Step(); auto r = engine::PrefsFileCalls::System().write(fd, b, n); Done(); return r; };
    c.fsync = [](int fd) { Step(); int r = engine::PrefsFileCalls::System().fsync(fd); Done(); return r; };
    c.close = [](int fd) { Step(); int r = engine::PrefsFileCalls::System().close(fd); Done(); return r; };
    c.link = [](const char* a, const char* b) { Step(); int r = engine::PrefsFileCalls::System().link(a, b); Done(); return r; };
    c.rename = [](const char* a, const char* b) { Step(); int r = engine::PrefsFileCalls::System().rename(a, b); Done(); return r; };
    c.unlink = [](const char* p) { Step(); int r = engine::PrefsFileCalls::System().unlink(p); Done(); return r; };
    return c;
}();

TEST(PrefsCrash, AKillAtEachStepOfASaveLeavesTheOldOrTheNewState) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "a WebAssembly process cannot fork a writer to kill";
#endif
    test::TempFolder dir;
    engine::LogCapture log;
    {
        PrefsStore s(dir.path);
        WriteGeneration(s, 0);
        ASSERT_TRUE(s.Save());
        WriteGeneration(s, 1);
        ASSERT_TRUE(s.Save());  // a backup exists from here on
    }
    int generation = 1, steps = 0, newState = 0;
    for (bool after : {false, true}) {
        for (int at = 1;; ++at) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                engine::SetConsoleLogging(false);
                PrefsStore s(dir.path);
                WriteGeneration(s, s.GetInt("generation") + 1);
                g_killAt = at;
                g_after = after;
                engine::PrefsFileCalls::Use(&kKilling);
                _exit(s.Save() ? 0 : 3);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            const int code = WEXITSTATUS(status);
            ASSERT_TRUE(code == 0 || code == 9) << "the save failed by itself at step " << at;

            PrefsStore s(dir.path);
            const int now = s.GetInt("generation", -1);
            ASSERT_TRUE(now == generation || now == generation + 1)
                << "kill " << (after ? "after" : "before") << " call " << at << " left generation " << now;
            ASSERT_EQ(CheckWhole(s, now), "") << "kill at call " << at;
            newState += now != generation;
            generation = now;
            if (code == 0) break;  // the save got through all its calls
            ++steps;
        }
    }
    // A save makes a dozen or so calls; every one of them was interrupted, both ways.
    RecordProperty("interrupted_calls", steps);
    EXPECT_GE(steps, 16);
    EXPECT_GE(newState, 2);
    EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

}  // namespace
