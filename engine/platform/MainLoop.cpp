#include "engine/platform/MainLoop.h"

#include <memory>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
namespace {
struct Loop {
    std::function<bool()> frame;
    std::function<void()> finished;
};

void OneFrame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    std::unique_ptr<Loop> done(loop);
    if (done->finished) done->finished();
}
}  // namespace

void RunMainLoop(std::function<bool()> frame, std::function<void()> finished) {
    // 0 frames per second: the browser's own display rate (requestAnimationFrame); no
    // simulated infinite loop, so the caller's stack unwinds normally.
    emscripten_set_main_loop_arg(OneFrame, new Loop{std::move(frame), std::move(finished)}, 0, 0);
}

bool MainLoopReturnsAtOnce() { return true; }
#else
void RunMainLoop(std::function<bool()> frame, std::function<void()> finished) {
    while (frame()) {
    }
    if (finished) finished();
}

bool MainLoopReturnsAtOnce() { return false; }
#endif

}  // namespace engine
