/*
 * Checks that numbers survive the trip to text and back: ShortestText writes into a caller's
 * buffer, and the C library's strtof and strtod read the result again. ParseFloat is checked for
 * both its verdict and what it leaves in its out parameter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/NumberText.h"

namespace {

// The same checks run in the desktop build (std::to_chars) and in the browser build's suites
// under node (the fallback), so both must give texts that read back exactly.
TEST(NumberText, ShortestTextReadsBackToTheSameValue) {
    // Awkward values: 1/3 has no finite binary form, 16777217 rounds to 16777216 as a float, and
    // 1e-45 lands on the smallest subnormal.
    const float floats[] = {0.0f, -0.0f, 0.1f, 1.0f / 3.0f, 1e-38f, 3.4028235e38f, -2.5f, 16777217.0f, 1e-45f};
    for (float f : floats) {
        char buf[32];
        std::string text(engine::ShortestText(f, buf));
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
        // -0.0f == 0.0f is true, so a lost minus sign passes the check above; signbit catches it.
        EXPECT_EQ(std::signbit(std::strtof(text.c_str(), nullptr)), std::signbit(f)) << text;
    }
    const double doubles[] = {0.1, 1.0 / 3.0, static_cast<double>(0.1f), 1e300, -4.9e-324};
    for (double d : doubles) {
        char buf[32];
        std::string text(engine::ShortestText(d, buf));
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
    }
    char buf[32];
    EXPECT_EQ(engine::ShortestText(0.1f, buf), "0.1");
    EXPECT_EQ(engine::ShortestText(0.5, buf), "0.5");
}

TEST(NumberText, ParseFloatTakesWholeNumbersOnly) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    const Case cases[] = {
        {"0.75", true, 0.75f}, {"-2e3", true, -2000.0f}, {"1", true, 1.0f},     {".5", true, 0.5f},
        {"", false, 0},        {"+1", false, 0},         {" 1", false, 0},      {"1 ", false, 0},
        {"1.5x", false, 0},    {"abc", false, 0},        {"1e999", false, 0},   {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        // 42 marks an untouched result: a refused text must leave out as it was.
        float out = 42.0f;
        EXPECT_EQ(engine::ParseFloat(c.text, out), c.ok) << "'" << c.text << "'";
        EXPECT_EQ(out, c.ok ? c.value : 42.0f) << "'" << c.text << "'";
    }
}

}  // namespace
