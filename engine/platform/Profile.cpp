/*
 * Resolves the folder that holds a player's data and keeps the two settings that steer it: an
 * optional override folder and the application name. Both live in function-local statics, so they
 * are ready at first use whatever the order of static initialisation. Folder() works the answer
 * out afresh on each call, so a changed setting affects later calls and not paths already handed
 * out. ApplyArguments turns the command line into a SetFolder call and so has to run before the
 * folder is first asked for.
 */
#include "engine/platform/Profile.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

namespace engine::Profile {
namespace {
std::optional<std::string>& Override() {
    static std::optional<std::string> folder;
    return folder;
}

std::string& Application() {
    static std::string name = "tandrix-game";
    return name;
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // No HOME (some service launches): ask the user database.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no limit; 16384 bytes are used then.
    std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // A user without an entry gives return value 0 with found left null, so both are tested.
    // pw_dir points into buf, and the returned string copies it before buf goes away.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return ".";
}
}  // namespace

void SetApplicationFolder(std::string name) {
    // The name becomes one path component under the data folder: nothing that could leave it.
    if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw std::invalid_argument("Profile.SetApplicationFolder: \"" + name +
                                    "\" is not a plain folder name");
    Application() = std::move(name);
}
const std::string& ApplicationFolder() {
    return Application();
}

void SetFolder(std::string folder) {
    Override() = std::move(folder);
}
void ClearFolder() {
    Override().reset();
}

std::string Folder() {
    if (Override()) return *Override();
    // Relative values are invalid by the XDG rules and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/" + Application();
    return HomeFolder() + "/.local/share/" + Application();
}

bool ApplyArguments(int argc, const char* const* argv, std::string* error) {
    constexpr std::string_view kOption = "--profile";
    // Other arguments are passed over without an error, and with several --profile options the
    // last one wins.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == kOption) {
            if (i + 1 >= argc || !argv[i + 1] || !*argv[i + 1]) {
                if (error) *error = "--profile needs a folder: --profile DIR";
                return false;
            }
            SetFolder(argv[i + 1]);
            // Steps over the folder, so that it is not itself read as an option.
            ++i;
        } else if (arg.starts_with("--profile=")) {
            std::string_view dir = arg.substr(kOption.size() + 1);
            if (dir.empty()) {
                if (error) *error = "--profile needs a folder: --profile DIR";
                return false;
            }
            SetFolder(std::string(dir));
        }
    }
    return true;
}

}  // namespace engine::Profile
