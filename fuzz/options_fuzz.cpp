// The command line: arguments are the input split at NUL bytes. Any of them parse or are refused
// with a message; "--flag=value" means the same as "--flag value".
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/Options.h"

namespace {

bool Same(const app::Options& a, const app::Options& b) {
    return a.help == b.help && a.version == b.version && a.headless == b.headless && a.frames == b.frames &&
           a.levels == b.levels && a.seed == b.seed && a.profile == b.profile && a.trace == b.trace &&
           a.screenshot == b.screenshot && a.autopilot == b.autopilot && a.debugOverlay == b.debugOverlay &&
           a.shadows == b.shadows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    app::ParseResult r = app::ParseArgs(args);
    if (!r.options) {
        if (r.error.empty()) fuzz::Broken("a refused command line says nothing about why");
        return 0;
    }
    // Joining every "--flag value" pair with '=' must not change the result.
    std::vector<std::string> joined;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool valueFlag = a == "--frames" || a == "--levels" || a == "--seed" || a == "--profile" || a == "--trace" ||
                         a == "--screenshot";
        if (valueFlag && i + 1 < args.size()) {
            joined.push_back(a + "=" + args[i + 1]);
            ++i;
        } else {
            joined.push_back(a);
        }
    }
    app::ParseResult j = app::ParseArgs(joined);
    if (!j.options || !Same(*r.options, *j.options)) fuzz::Broken("--flag=value differs from --flag value");
    return 0;
}
