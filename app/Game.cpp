#include "app/Game.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace app {

int RunGame(const Options& options) {
    engine::World world;
    world.random().InitState(options.seed);
    int frames = options.frames >= 0 ? options.frames : 120;
    world.RunFrames(frames);
    engine::Log("brick-isles: ran " + std::to_string(frames) + " frames");
    return 0;
}

}  // namespace app
