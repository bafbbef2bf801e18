/*
 * Turns the command line into an Options value or a single error text. ParseArgs walks the
 * arguments once, splits "--flag=value", and lets each flag's branch fetch, check and store its
 * value; the first error ends the parse and the half-filled options are dropped. The flag tables
 * decide which flags may carry "=", while the branches decide what a flag does. A new flag
 * therefore needs a table entry, a branch and its place in the help text.
 */
#include "app/Options.h"

#include <charconv>
#include <optional>
#include <type_traits>

#include "engine/core/NumberText.h"

namespace app {
namespace {

constexpr int kMinWidth = 320, kMinHeight = 240, kMaxSide = 16384;

// Succeeds only if the whole text is a number. For integers from_chars stops at the first foreign
// character, so "12x" leaves p short of the end and fails; an empty text, a leading space or plus
// sign, and a number too large for T fail as well. out may already be overwritten when this
// returns false, as with "12x", so callers must not use it then.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        return engine::ParseFloat(s, out);
    } else {
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
}

// A flag whose branch calls need belongs in this table; without an entry here its "--flag=value"
// form would be refused although "--flag value" works.
const char* const kValueFlags[] = {"--frames", "--levels",  "--start-level", "--skill",
                                   "--seed",   "--profile", "--trace",       "--screenshot",
                                   "--content", "--size",    "--render-scale", "--record",
                                   "--replay", "--stage-knockdown", "--frame-ms"};
// Used only to word an error: "--debug=1" is told that the flag takes no value, while "--foo=1" is
// reported as unknown.
const char* const kPlainFlags[] = {"--help",           "-h",           "--version",    "--headless",
                                   "--autopilot",      "--debug",      "--no-shadows", "--paths",
                                   "--no-dev-content", "--fullscreen", "--windowed",   "--frame-stats"};

bool KnownFlag(const std::string& a) {
    for (const char* f : kPlainFlags)
        if (a == f) return true;
    return TakesValue(a);
}

// Splits at the first x of either case: "1600x900" gives 1600 and 900, while "800x600x2" fails
// because "600x2" is not a number. w and h are written only after both sides pass the limits, so a
// failure leaves them as they were.
bool ParseSize(const std::string& s, int& w, int& h) {
    size_t x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    int pw = 0, ph = 0;
    if (!ParseNumber(s.substr(0, x), pw) || !ParseNumber(s.substr(x + 1), ph)) return false;
    if (pw < kMinWidth || ph < kMinHeight || pw > kMaxSide || ph > kMaxSide) return false;
    w = pw;
    h = ph;
    return true;
}

}  // namespace

// Expects the bare flag in its exact spelling: "--frames" matches, "--frames=60" does not, so the
// caller cuts the value off first.
bool TakesValue(const std::string& a) {
    for (const char* f : kValueFlags)
        if (a == f) return true;
    return false;
}

// Printed below an error as well as at the head of the help. It is written by hand, so a change to
// a flag in ParseArgs has to be repeated here and in HelpText.
std::string UsageLine() {
    return "usage: brick-isles [--help] [--version] [--headless] [--frames N] [--levels N] [--seed S] "
           "[--start-level L] [--skill novice|fair|strong] [--profile DIR] [--content DIR] [--paths] "
           "[--trace FILE] [--screenshot FILE] [--autopilot] [--debug] [--no-shadows] [--fullscreen | --windowed] "
           "[--size WxH] [--render-scale auto|S] [--frame-stats] [--record FILE | --replay FILE] "
           "[--stage-knockdown N] [--frame-ms MS[-MAX]]";
}

// The defaults and ranges in this text are not taken from the code that applies them; whoever
// changes a limit in ParseArgs must change its line here too.
std::string HelpText() {
    return UsageLine() +
           "\n\n"
           "  --help             show this help and exit\n"
           "  --version          show the version and exit\n"
           "  --headless         play without a window (the default when there is no display)\n"
           "  --frames N         stop after N frames\n"
           "  --levels N         headless: play N levels (default 3)\n"
           "  --seed S           seed of the shared random generator (default 1)\n"
           "  --start-level L    begin at level L (1 = the first), stored as the current level\n"
           "  --skill NAME       the autopilot's skill: novice, fair (default) or strong\n"
           "  --profile DIR      folder of the stored settings (default: the player's data folder)\n"
           "  --content DIR      folder of the game's content (default: BRICK_ISLES_CONTENT, else the\n"
           "                     installed data beside the executable)\n"
           "  --paths            print the content and profile folders in use and exit\n"
           "  --no-dev-content   never fall back to the source tree's content (developer builds)\n"
           "  --trace FILE       headless: write every raised event to FILE\n"
           "  --screenshot FILE  write a PNG of the last rendered frame\n"
           "  --autopilot        let the autopilot play in the player's seat\n"
           "  --debug            show the debug overlay\n"
           "  --no-shadows       draw without shadows (faster on a software renderer)\n"
           "  --fullscreen       open fullscreen (F11 or Alt+Enter switches while playing)\n"
           "  --windowed         open in a window\n"
           "  --size WxH         window size in points, e.g. 1600x900 (from 320x240)\n"
           "  --render-scale S   resolution of the 3D view: auto (follows the frame budget) or a\n"
           "                     fraction of the window from 0.25 to 1; the UI stays sharp\n"
           "  --frame-stats      window: print the median and 95th percentile frame time at exit\n"
           "  --record FILE      write the run's input (and a state check every second) to FILE\n"
           "  --replay FILE      play FILE back, in a window or headless, on a fresh profile; exits 5\n"
           "                     naming the first frame that plays differently\n"
           "  --stage-knockdown N\n"
           "                     for pictures: from frame N, a rival carrying at least as many bricks\n"
           "                     as the player's character is set beside it and runs into it (needs\n"
           "                     the autopilot in a window; not with --record or --replay)\n"
           "  --frame-ms MS[-MAX]\n"
           "                     headless, for developers: frames of MS milliseconds, or of a time drawn\n"
           "                     between MS and MAX each frame (as a slow browser plays), from 1 to 250\n";
}

// Flags may come in any order, and a repeated one normally overrides the earlier value; the pairs
// that exclude each other are refused instead. --help and --version only set a field and parsing
// goes on, so "--help --foo" is still an error.
ParseResult ParseArgs(const std::vector<std::string>& args) {
    Options o;
    // "--flag=value" and "--flag value" mean the same; a flag without a value takes no "=".
    std::optional<std::string> inlineValue;
    // Fetches the value of the current flag and returns an error text, empty on success. The
    // inline value comes first; otherwise the next argument is taken whatever it looks like, even
    // if it begins with dashes.
    auto need = [&](size_t& i, const std::string& flag, std::string& value) -> std::string {
        if (inlineValue) {
            value = *inlineValue;
            inlineValue.reset();
        } else {
            if (i + 1 >= args.size()) return flag + " needs a value";
            // i is the loop's own index, passed by reference: moving it here keeps the value from
            // being read as the next flag.
            value = args[++i];
        }
        // Refuses "--trace=" and an empty argument alike. The checks on record and replay rely on
        // this, since there an empty string means that the flag was not given.
        if (value.empty()) return flag + " needs a value, not an empty one";
        return {};
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        inlineValue.reset();
        // Only the first "=" splits, so "--trace=a=b" names the file "a=b". The short "-h" is
        // never split, which makes "-h=1" an unknown option.
        if (size_t eq = a.find('='); a.starts_with("--") && eq != std::string::npos) {
            // The value must be copied out before the next line cuts the argument down to the
            // flag.
            inlineValue = a.substr(eq + 1);
            a.resize(eq);
        }
        std::string value, err;
        if (inlineValue && !TakesValue(a)) {
            // args[i] is quoted for an unknown option because a has already lost its "=value"
            // part.
            return {std::nullopt, KnownFlag(a) ? a + " takes no value" : "unknown option '" + args[i] + "'"};
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--debug") {
            o.debugOverlay = true;
        } else if (a == "--no-shadows") {
            o.shadows = false;
        } else if (a == "--paths") {
            o.paths = true;
        } else if (a == "--no-dev-content") {
            o.developerContent = false;
        } else if (a == "--fullscreen" || a == "--windowed") {
            bool full = a == "--fullscreen";
            // fullscreen is an optional, so no choice at all differs from an explicit --windowed.
            // Giving the same flag twice is accepted; only opposite choices clash.
            if (o.fullscreen && *o.fullscreen != full)
                return {std::nullopt, "--fullscreen and --windowed exclude each other"};
            o.fullscreen = full;
        } else if (a == "--content") {
            if (!(err = need(i, a, o.content)).empty()) return {std::nullopt, err};
        } else if (a == "--size") {
            if (!(err = need(i, a, value)).empty()) return {std::nullopt, err};
            if (!ParseSize(value, o.width, o.height))
                return {std::nullopt, "--size takes WIDTHxHEIGHT from " + std::to_string(kMinWidth) + "x" +
                                          std::to_string(kMinHeight) + " to " + std::to_string(kMaxSide) +
                                          "x" + std::to_string(kMaxSide) + ", like 1600x900, not '" + value +
                                          "'"};
        } else if (a == "--frame-stats") {
            o.frameStats = true;
        } else if (a == "--render-scale") {
            if (!(err = need(i, a, value)).empty()) return {std::nullopt, err};
            float s = 0;
            if (value == "auto") {
                // 0 stands for auto and cannot be mistaken for a typed scale, as those start at
                // 0.25.
                o.renderScale = 0;
            } else if (ParseNumber(value, s) && s >= 0.25f && s <= 1.0f) {
                o.renderScale = s;
            } else {
                return {std::nullopt, "--render-scale takes auto or a number from 0.25 to 1, not '" + value + "'"};
            }
        } else if (a == "--frames" || a == "--levels") {
            if (!(err = need(i, a, value)).empty()) return {std::nullopt, err};
            int n = 0;
            // 0 is accepted for both flags; text with a fraction such as "2.5" is not, because the
            // parse stops at the dot.
            if (!ParseNumber(value, n) || n < 0)
                return {std::nullopt, a + " takes a whole number >= 0, not '" + value + "'"};
            (a == "--frames" ? o.frames : o.levels) = n;
        } else if (a == "--stage-knockdown") {
            if (!(err = need(i, a, value)).empty()) return {std::nullopt, err};
            // Frame 0 is a valid request, so "not asked for" has to be a negative number; the
            // check at the end of the parse and HeadlessSession both test for >= 0.
            if (!ParseNumber(value, o.stageKnockdown) || o.stageKnockdown < 0)
                return {std::nullopt, "--stage-knockdown takes a frame number >= 0, not '" + value + "'"};
        } else if (a == "--frame-ms") {
            if (!(err = need(i, a, value)).empty()) return {std::nullopt, err};
            // The search starts at the second character so that a leading minus stays with the
            // first number: "-5" is read as -5 and refused by the range check, not split into an
            // empty part and 5.
            const size_t dash = value.find('-', 1);
            float lo = 0, hi = 0;
            // "16-50" gives lo 16 and hi 50. Without a dash, substr takes the whole text and the
            // comma expression copies lo to hi, so "16" gives 16 and 16.
            const bool ok = ParseNumber(value.substr(0, dash), lo) &&
                            (dash == std::string::npos ? (hi = lo, true) : ParseNumber(value.substr(dash + 1), hi));
            // The ranges are written as negated tests so that a NaN, for which every comparison is
            // false, is refused too. "50-16" fails because hi is below lo.
            if (!ok || !(lo >= 1 && lo <= 250) || !(hi >= lo && hi <= 250))
                return {std::nullopt, "--frame-ms takes MS or MS-MAX milliseconds from 1 to 250 (MAX not below MS), "
                                      "not '" + value + "'"};
            // An accepted minimum is at least 1, which lets RunnerOptions take any value above 0
            // as a sign that the flag was given.
            o.frameMsMin = lo;
            o.frameMsMax = hi;
        } else if (a == "--start-level") {
            if (!(err = need(i, a, value)).empty()) return {std::nullopt, err};
            // Kept as typed, counting from 1, whereas the level carried by the LevelStart event
            // counts from 0.
            if (!ParseNumber(value, o.startLevel) || o.startLevel < 1)
                return {std::nullopt, "--start-level takes a whole number >= 1, not '" + value + "'"};
        } else if (a == "--skill") {
            if (!(err = need(i, a, value)).empty()) return {std::nullopt, err};
            // The spelling is checked here because HeadlessSession would quietly play an unknown
            // name as fair.
            if (value != "novice" && value != "fair" && value != "strong")
                return {std::nullopt, "--skill takes novice, fair or strong, not '" + value + "'"};
            o.skill = value;
        } else if (a == "--seed") {
            if (!(err = need(i, a, value)).empty()) return {std::nullopt, err};
            if (!ParseNumber(value, o.seed))
                return {std::nullopt, "--seed takes a whole number, not '" + value + "'"};
        } else if (a == "--profile") {
            if (!(err = need(i, a, o.profile)).empty()) return {std::nullopt, err};
        } else if (a == "--trace") {
            if (!(err = need(i, a, o.trace)).empty()) return {std::nullopt, err};
        } else if (a == "--screenshot") {
            if (!(err = need(i, a, o.screenshot)).empty()) return {std::nullopt, err};
        } else if (a == "--record" || a == "--replay") {
            if (!(err = need(i, a, a == "--record" ? o.record : o.replay)).empty()) return {std::nullopt, err};
            // Tested after either flag is stored, so the second of the two is refused in whichever
            // order they come.
            if (!o.record.empty() && !o.replay.empty()) return {std::nullopt, "--record and --replay exclude each other"};
        } else {
            return {std::nullopt, "unknown option '" + a + "'"};
        }
    }
    // An arranged meeting is not part of the input a recording keeps.
    if (o.stageKnockdown >= 0 && (!o.record.empty() || !o.replay.empty()))
        return {std::nullopt, "--stage-knockdown cannot be recorded or replayed"};
    return {o, {}};
}

}  // namespace app
