// The command line: arguments are the input split at NUL bytes. Any of them parse or are refused
// with a message; "--flag=value" means the same as "--flag value".
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/Options.h"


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
        if (app::TakesValue(a) && i + 1 < args.size()) {
            joined.push_back(a + "=" + args[i + 1]);
            ++i;
        } else {
            joined.push_back(a);
        }
    }
    app::ParseResult j = app::ParseArgs(joined);
    if (!j.options || !(*r.options == *j.options)) fuzz::Broken("--flag=value differs from --flag value");
    return 0;
}
