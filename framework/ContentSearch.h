#pragma once
// Where a game's content is, and the framework's content pack beneath it. Both are looked for the
// way an installed program finds its data (see engine::Content::FindRoot): the game's folder from
// its option and environment variable, beside the executable or in the source tree; the pack from
// TANDRIX_FRAMEWORK_CONTENT, "<exe>/../share/<game>/framework-content" when installed,
// "<exe>/framework-content" unpacked, framework/content in the source tree.

#include <string>

#include "engine/content/Content.h"

namespace Tandrix {

struct ContentFound {
    std::string root;   // the game's own content ("" when none was usable)
    std::string pack;   // the framework's pack ("" when none was usable)
    std::string error;  // one line naming every folder tried, when either is missing
};

ContentFound FindContent(const engine::Content::RootSearch& game);
// The pack search that goes with a game's search.
engine::Content::RootSearch PackSearch(const engine::Content::RootSearch& game);
// Makes the found folders the content root and its pack.
void UseContent(const ContentFound& found);

}  // namespace Tandrix
