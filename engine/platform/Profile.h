#pragma once
// The player's profile folder: stored settings and the analytics log live here.
// Resolution: the folder set by SetFolder (from --profile DIR), else $XDG_DATA_HOME/<application>
// when that is an absolute path, else $HOME/.local/share/<application>, where <application> is the
// name the game gives (SetApplicationFolder), so that two games never share stored settings.
// Stores opened earlier keep the folder they were opened on.

#include <string>
#include <string_view>

namespace engine::Profile {

// The folder name under the user's data folder; "tandrix-game" until a game names its own. An
// empty name, or one with a path separator or a leading dot, throws std::invalid_argument.
void SetApplicationFolder(std::string name);
const std::string& ApplicationFolder();

void SetFolder(std::string folder);
// Forgets an override: the next Folder() resolves from the environment again.
void ClearFolder();
// The resolved folder; it is created on first write, not here.
std::string Folder();

// Looks for "--profile DIR" or "--profile=DIR" and applies it. Returns false, with a message in
// *error, when the option is present without a folder.
bool ApplyArguments(int argc, const char* const* argv, std::string* error = nullptr);

}  // namespace engine::Profile
