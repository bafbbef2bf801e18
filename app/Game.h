#pragma once

#include "app/Options.h"

#include "engine/content/Content.h"
#include "engine/platform/Input.h"

namespace app {

// Exit codes of the executable.
enum ExitCode : int {
    kExitOk = 0,
    kExitContentError = 1,  // the content could not be loaded (at start-up or a level)
    kExitUsage = 2,
    kExitNotSaved = 3,      // played on, but the stored settings could not be written
    kExitIncomplete = 4,    // headless: fewer levels were played than asked for
    kExitReplayDiffers = 5, // --replay: a frame played differently from the recording
};

// Where this run's content is: --content, BRICK_ISLES_CONTENT, beside the executable, then (in a
// developer build, unless --no-dev-content) the source tree.
engine::Content::RootFound FindContent(const Options& options);
// Boots the manager scene and plays; returns the process exit code.
int RunGame(const Options& options);

// The window lost the focus: pauses through the settings panel once a level is ready; before that
// (start-up, with no event bus yet) it does nothing.
void OnWindowFocusLost();

// A key went down in the window: Escape closes the controls page or opens and closes the
// settings; the player's Pause key does the same once a level is ready, the Restart key restarts a
// level in play. Keys the controls page is waiting for do nothing else.
void OnWindowKeyDown(engine::Key k);

}  // namespace app
