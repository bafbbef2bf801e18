/*
 * Checks how command line words become options. ParseArgs returns either a set of options or an
 * error text, so the tests confirm that options are present before reading them and mostly print
 * the error if they are not. Refused input is checked by a fragment of the message, which leaves
 * the rest of the wording free. Defaults come from parsing an empty list, and several of them are
 * values that cannot be given by hand, so that "not given" stays distinct from a real choice.
 */
#include <gtest/gtest.h>

#include "app/Options.h"

using app::ParseArgs;

TEST(OptionsTest, ParsesEveryFlag) {
    auto r = ParseArgs({"--headless", "--frames", "120", "--levels", "8", "--seed", "42", "--profile", "/tmp/p",
                        "--trace", "t.jsonl", "--autopilot", "--no-shadows", "--render-scale", "0.75", "--frame-stats"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->headless);
    EXPECT_EQ(r.options->frames, 120);
    EXPECT_EQ(r.options->levels, 8);
    EXPECT_EQ(r.options->seed, 42u);
    EXPECT_EQ(r.options->profile, "/tmp/p");
    EXPECT_EQ(r.options->trace, "t.jsonl");
    EXPECT_TRUE(r.options->autopilot);
    EXPECT_FALSE(r.options->shadows);
    EXPECT_FLOAT_EQ(r.options->renderScale, 0.75f);
    EXPECT_TRUE(r.options->frameStats);

    // The render scale has three kinds of value: negative when not given, 0 for "auto", and
    // otherwise the fixed scale, such as the 0.75 above.
    auto plain = ParseArgs({});
    ASSERT_TRUE(plain.options);
    EXPECT_LT(plain.options->renderScale, 0) << "the stored setting decides";
    EXPECT_FALSE(plain.options->frameStats);
    auto automatic = ParseArgs({"--render-scale", "auto"});
    ASSERT_TRUE(automatic.options);
    EXPECT_EQ(automatic.options->renderScale, 0);
}

TEST(OptionsTest, RejectsBadInputWithAMessageNamingIt) {
    // The second field is only a part of the expected message, usually the flag or the bad value
    // as it was typed.
    struct Case {
        std::vector<std::string> args;
        std::string mention;
    };
    // The cases cover unknown flags, missing or empty values, malformed ones, values out of range
    // and flags that do not go together. For a size, "1600x" has no height and is malformed, while
    // "100x100" is well formed but below the smallest size. A value may begin with a dash:
    // "--frames" takes "-3" as its value and then refuses it, so the message names "-3".
    const Case cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "ten"}, "ten"},
        {{"--frames", "-3"}, "-3"},
        {{"--seed", "1x"}, "1x"},
        {{"--profile"}, "--profile"},
        // An empty folder would quietly mean the player's own profile.
        {{"--profile", ""}, "--profile needs a value"},
        {{"--profile="}, "--profile needs a value"},
        {{"--trace", ""}, "--trace needs a value"},
        {{"--headless=1"}, "--headless takes no value"},
        {{"--bogus=1"}, "--bogus=1"},
        {{"--frames=ten"}, "ten"},
        {{"--content"}, "--content needs a value"},
        {{"--content", ""}, "--content needs a value"},
        {{"--size", "big"}, "'big'"},
        {{"--size", "100x100"}, "from 320x240"},
        {{"--size", "1600x"}, "'1600x'"},
        {{"--size=1600x900x2"}, "'1600x900x2'"},
        {{"--size", "1600x900x2"}, "'1600x900x2'"},
        {{"--fullscreen", "--windowed"}, "exclude each other"},
        {{"--start-level", "0"}, "--start-level takes a whole number >= 1, not '0'"},
        {{"--start-level", "two"}, "two"},
        {{"--skill", "expert"}, "--skill takes novice, fair or strong, not 'expert'"},
        {{"--render-scale"}, "--render-scale needs a value"},
        {{"--render-scale", "0.1"}, "0.1"},
        {{"--render-scale", "1.5"}, "1.5"},
        {{"--render-scale", "half"}, "half"},
        {{"--stage-knockdown"}, "--stage-knockdown needs a value"},
        {{"--stage-knockdown", "-1"}, "--stage-knockdown takes a frame number >= 0, not '-1'"},
        {{"--stage-knockdown", "300", "--record", "r.replay"}, "cannot be recorded or replayed"},
        {{"--replay=r.replay", "--stage-knockdown=300"}, "cannot be recorded or replayed"},
        {{"--frame-ms"}, "--frame-ms needs a value"},
        {{"--frame-ms", "0"}, "--frame-ms takes MS or MS-MAX milliseconds from 1 to 250"},
        {{"--frame-ms", "300"}, "'300'"},
        {{"--frame-ms", "-5"}, "'-5'"},
        {{"--frame-ms", "50-20"}, "MAX not below MS"},
        {{"--frame-ms", "16-"}, "'16-'"},
        {{"--frame-ms", "16-300"}, "'16-300'"},
        {{"--frame-ms", "fast"}, "'fast'"},
    };
    for (const auto& c : cases) {
        auto r = ParseArgs(c.args);
        // A refused line must give no options at all, not a half-filled set.
        EXPECT_FALSE(r.options);
        EXPECT_NE(r.error.find(c.mention), std::string::npos) << r.error;
    }
}

TEST(OptionsTest, StartLevelAndSkill) {
    auto r = ParseArgs({"--start-level", "12", "--skill=novice"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->startLevel, 12);
    EXPECT_EQ(r.options->skill, "novice");
    auto d = ParseArgs({});
    ASSERT_TRUE(d.options);
    // 0 is free to mean "not given", because a start level below 1 is refused.
    EXPECT_EQ(d.options->startLevel, 0) << "the stored progress by default";
    EXPECT_EQ(d.options->skill, "fair");
    // Frame 0 is a valid choice here, so the unset value has to be -1.
    EXPECT_EQ(d.options->stageKnockdown, -1) << "nothing is arranged unless asked for";
    auto staged = ParseArgs({"--stage-knockdown=300"});
    ASSERT_TRUE(staged.options) << staged.error;
    EXPECT_EQ(staged.options->stageKnockdown, 300);
}

// Frames of a fixed or an uneven length, for developers; none given keeps the fixed 1/60 s.
TEST(OptionsTest, FrameLengths) {
    struct Case {
        std::string value;
        float min, max;
    };
    // A single number sets both ends, so "100" gives 100 to 100. Equal ends and fractions are
    // accepted, and "1-250" shows that both limits belong to the range.
    const Case cases[] = {{"100", 100, 100}, {"16-200", 16, 200}, {"16.5-16.5", 16.5f, 16.5f}, {"1-250", 1, 250}};
    for (const Case& c : cases) {
        auto r = ParseArgs({"--headless", "--frame-ms=" + c.value});
        ASSERT_TRUE(r.options) << c.value << ": " << r.error;
        EXPECT_FLOAT_EQ(r.options->frameMsMin, c.min) << c.value;
        EXPECT_FLOAT_EQ(r.options->frameMsMax, c.max) << c.value;
    }
    auto d = ParseArgs({});
    ASSERT_TRUE(d.options);
    // A length must be at least 1 ms, so 0 at both ends can only mean that none was given.
    EXPECT_EQ(d.options->frameMsMin, 0);
    EXPECT_EQ(d.options->frameMsMax, 0);
}

TEST(OptionsTest, EqualsFormMeansTheSameAsASeparateValue) {
    // For "--profile=/tmp/p=q" the flag ends at the first equals sign and the second stays in the
    // path. The word after "--trace" is a value already and is not split.
    auto r = ParseArgs({"--frames=120", "--profile=/tmp/p=q", "--seed=9", "--trace", "t=1.jsonl"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->frames, 120);
    EXPECT_EQ(r.options->profile, "/tmp/p=q") << "only the first '=' splits";
    EXPECT_EQ(r.options->seed, 9u);
    EXPECT_EQ(r.options->trace, "t=1.jsonl") << "a separate value is taken whole";
}

TEST(OptionsTest, WindowAndPathOptions) {
    auto r = ParseArgs({"--size", "1600x900", "--fullscreen", "--content", "/opt/c", "--paths", "--no-dev-content"});
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->width, 1600);
    EXPECT_EQ(r.options->height, 900);
    // Three states are needed: on, off, and not given. An optional holds them where a plain flag
    // could not.
    EXPECT_EQ(r.options->fullscreen, std::optional<bool>(true));
    EXPECT_EQ(r.options->content, "/opt/c");
    EXPECT_TRUE(r.options->paths);
    EXPECT_FALSE(r.options->developerContent);

    auto plain = ParseArgs({});
    ASSERT_TRUE(plain.options);
    // This tests that the optional is empty. One that held false would fail here.
    EXPECT_FALSE(plain.options->fullscreen) << "unset keeps the stored choice";
    // Width 0 means no size was asked for, as the smallest width accepted is 320.
    EXPECT_EQ(plain.options->width, 0);
    EXPECT_TRUE(plain.options->developerContent);
    // Asking for a window stores false, a real choice that differs from leaving the option out.
    EXPECT_EQ(ParseArgs({"--windowed"}).options->fullscreen, std::optional<bool>(false));
}
