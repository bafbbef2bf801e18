/*
 * Checks an analytics sink that tells listeners when it is ready and writes each level event as
 * one JSON line to a file in the profile folder. Tests use the shared AnalyticsSdk::Get() or build
 * further instances on a folder path; an instance on the same folder continues the same file,
 * which stands in for a later run. What reached the disk is read back with Lines and compared with
 * the counters, the last event and the captured log.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "PlatformFixture.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Prefs.h"

namespace {

using engine::AnalyticsEvent;
using engine::AnalyticsSdk;
using test::PlatformTest;

// Splits a file at its newlines. Text left over after the last newline fails the test, because
// each record must be complete with its line end; a file that cannot be opened reads as no lines.
std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> out;
    std::string text = test::ReadFile(path), line;
    for (char c : text) {
        // The comma keeps both steps under the if; clear() puts the moved-from string back into a
        // known empty state.
        if (c == '\n')
            out.push_back(std::move(line)), line.clear();
        else
            line += c;
    }
    EXPECT_TRUE(line.empty()) << "unterminated last line: " << line;
    return out;
}

TEST_F(PlatformTest, InitializeReportsReadyAtOnceToEveryListenerOnce) {
    auto& sdk = AnalyticsSdk::Get();
    std::vector<std::string> calls;
    sdk.AddReadyListener([&] { calls.push_back("first"); });
    // Sits between two working listeners, so reaching "third" proves that the exception did not
    // end the round.
    sdk.AddReadyListener([&] { throw std::runtime_error("listener broke"); });
    // The root manager starts its services from here: first uses of other subsystems are fine.
    sdk.AddReadyListener([&] {
        engine::Prefs::SetInt("Level", engine::Prefs::GetInt("Level"));
        engine::Haptics::Get().Light();
        calls.push_back("third");
    });
    // Passing frames alone must not make the sink ready; that takes Initialize.
    Frames(2);
    EXPECT_TRUE(calls.empty()) << "ready before Initialize";
    EXPECT_FALSE(sdk.ready());

    sdk.Initialize();
    EXPECT_TRUE(sdk.ready());
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(log.Count("listener broke"), 1);  // a failing listener is logged, the rest still run

    sdk.Initialize();
    Frames(2);
    EXPECT_EQ(calls.size(), 2u) << "ready twice";
    // Once ready, a new listener is called from inside AddReadyListener, so the result is checked
    // before any frame runs. The later frames must not call it again.
    sdk.AddReadyListener([&] { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late");
    Frames(2);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(PlatformTest, EveryNotificationIsOneJsonLineInTheProfileFolder) {
    auto& sdk = AnalyticsSdk::Get();
    EXPECT_EQ(sdk.filePath(), dir.File("analytics.jsonl"));
    // An absent action leaves its key out of the JSON, while an empty custom text is still written
    // as "".
    sdk.LevelStarted(3, std::nullopt, "");
    // Written before the call returns, not at some later flush.
    EXPECT_EQ(Lines(sdk.filePath()).size(), 1u);
    sdk.LevelCompleted(4);
    // The quotes and the line break have to be escaped; a raw newline would split this record in
    // two.
    sdk.LevelFailed(5, "retry", "say \"hi\"\n");
    sdk.LevelCompleted(0);

    EXPECT_EQ(Lines(sdk.filePath()),
              (std::vector<std::string>{
                  R"({"event":"level_started","level":3,"custom":""})",
                  R"({"event":"level_completed","level":4,"custom":""})",
                  R"({"event":"level_failed","level":5,"action":"retry","custom":"say \"hi\"\n"})",
                  R"({"event":"level_completed","level":0,"custom":""})",
              }));
    EXPECT_EQ(sdk.count(AnalyticsEvent::LevelStarted), 1);
    EXPECT_EQ(sdk.count(AnalyticsEvent::LevelCompleted), 2);
    EXPECT_EQ(sdk.count(AnalyticsEvent::LevelFailed), 1);
    ASSERT_TRUE(sdk.last());
    EXPECT_EQ(sdk.last()->event, AnalyticsEvent::LevelCompleted);
    EXPECT_EQ(sdk.last()->level, 0);

    // A later run appends to the same file.
    AnalyticsSdk again(dir.path);
    // Adds the fifth line after the four above, so opening the file must not cut it short.
    again.LevelFailed(1);
    auto lines = Lines(sdk.filePath());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.back(), R"({"event":"level_failed","level":1,"custom":""})");
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PlatformTest, AnalyticsFileIsRotatedKeepingOneOldFile) {
    AnalyticsSdk sdk(dir.path);
    const std::string line = R"({"event":"level_started","level":1,"custom":""})";
    // One more byte for the newline that ends each record.
    const int64_t lineBytes = static_cast<int64_t>(line.size()) + 1;
    sdk.SetRotateBytes(lineBytes * 3);
    for (int i = 0; i < 3; ++i) sdk.LevelStarted(1);
    EXPECT_EQ(Lines(sdk.filePath()).size(), 3u) << "exactly full is not past the limit";
    EXPECT_FALSE(std::filesystem::exists(sdk.filePath() + ".1"));
    // A fourth line would pass the limit of three, so the full file moves to ".1" and this line
    // starts a new one.
    sdk.LevelStarted(2);
    EXPECT_EQ(Lines(sdk.filePath() + ".1").size(), 3u);
    EXPECT_EQ(Lines(sdk.filePath()), (std::vector<std::string>{R"({"event":"level_started","level":2,"custom":""})"}));
    // All these lines have equal length. The current file holds one; two more fill it, the third
    // rotates it over the old ".1", and with the last two the new file holds three again.
    for (int i = 0; i < 5; ++i) sdk.LevelStarted(3);
    // Two rotations later only the last full file is kept beside the current one.
    EXPECT_EQ(Lines(sdk.filePath() + ".1").size(), 3u);
    EXPECT_EQ(Lines(sdk.filePath()).size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(sdk.filePath() + ".2"));
    EXPECT_LE(static_cast<int64_t>(std::filesystem::file_size(sdk.filePath())), lineBytes * 3);
    EXPECT_TRUE(log.errors().empty());
}

TEST_F(PlatformTest, AnalyticsWriteFailureIsLoggedOnceAndCountsGoOn) {
    // A plain file stands where the folder should be, so nothing can be created beneath it.
    test::WriteFile(dir.File("blocker"), "");
    AnalyticsSdk sdk(dir.File("blocker"));
    sdk.LevelStarted(1);
    sdk.LevelStarted(2);
    EXPECT_EQ(sdk.count(AnalyticsEvent::LevelStarted), 2);
    // Two events failed to write but one error is logged; the counter above went on to 2
    // regardless.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("analytics.jsonl"), std::string::npos) << log.errors()[0];
}

}  // namespace
