/*
 * Finds the game's content folder, then the framework's pack with a search derived from the
 * game's, and hands both to the engine. FindContent sets root and pack only when both searches
 * succeed; otherwise both stay empty and error comes from the first search that failed.
 */
#include "framework/ContentSearch.h"

#include <cstdlib>

namespace Tandrix {

engine::Content::RootSearch PackSearch(const engine::Content::RootSearch& game) {
    engine::Content::RootSearch pack = game;
    pack.pack = true;
    // An explicit game folder says nothing of where the pack is.
    pack.commandLine.clear();
    // The copied value came from the game's search, so it must go even when the pack's variable is
    // unset.
    pack.environment.clear();
    if (const char* env = std::getenv("TANDRIX_FRAMEWORK_CONTENT")) pack.environment = env;
    pack.environmentName = "TANDRIX_FRAMEWORK_CONTENT";
    pack.folder = "framework-content";
    pack.sourceFolder = "framework/content";
    return pack;
}

ContentFound FindContent(const engine::Content::RootSearch& game) {
    ContentFound found;
    engine::Content::RootFound root = engine::Content::FindRoot(game);
    if (root.folder.empty()) {
        found.error = root.error;
        return found;
    }
    engine::Content::RootFound pack = engine::Content::FindRoot(PackSearch(game));
    if (pack.folder.empty()) {
        found.error = pack.error;
        return found;
    }
    found.root = root.folder;
    found.pack = pack.folder;
    return found;
}

void UseContent(const ContentFound& found) {
    engine::Content::SetRoot(found.root);
    // No pack gives an empty list, not a list holding one empty path.
    engine::Content::SetPacks(found.pack.empty() ? std::vector<std::string>{} : std::vector<std::string>{found.pack});
}

}  // namespace Tandrix
