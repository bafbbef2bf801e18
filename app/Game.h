#pragma once

#include "app/Options.h"

namespace app {
// Boots the manager scene and plays; returns the process exit code.
int RunGame(const Options& options);
}
