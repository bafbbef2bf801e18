#pragma once
// Drives the frames the way the platform wants them. On the desktop a plain loop: the call
// returns after the last frame. In a browser the page's animation frames call `frame` (a page
// must not block), so the call returns at once, main returns, and the loop goes on after it:
// everything `frame` and `finished` use must then live on the heap.

#include <functional>

namespace engine {

// `frame` runs one frame and returns false to stop; `finished` runs once after the last frame.
void RunMainLoop(std::function<bool()> frame, std::function<void()> finished);

// True where RunMainLoop returns before the frames are played (the browser).
bool MainLoopReturnsAtOnce();

}  // namespace engine
