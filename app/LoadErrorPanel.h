#pragma once
// What a window shows when a scene of the game cannot be loaded (a missing or damaged level
// file): the content error, and a way on or out. Built in code from plain UI parts, so that it
// shows whatever the broken content is.

#include <functional>
#include <string>

#include "engine/core/SceneObject.h"

namespace engine {
class World;
}

namespace app {

class LoadErrorPanel {
public:
    static constexpr const char* kObjectName = "LoadErrorPanel";

    // Shows the panel over everything (one at a time: a second call replaces the message).
    // "Try again" hides it and calls retry; "Quit" calls quit.
    static void Show(engine::World& world, const std::string& message, std::function<void()> retry,
                     std::function<void()> quit);
    // The panel shown now, or nullptr.
    static engine::SceneObject* Find(engine::World& world);
};

}  // namespace app
