#pragma once
// The player's display choices: fullscreen and vertical sync, kept in the stored settings
// ("WindowFullscreen", "WindowVsync": 1 on, 0 off; vsync is on when nothing is stored). The game
// changes them (a settings entry); the window back end applies each change as it is made and
// reports switches of its own (F11, Alt+Enter). Without a window they are only stored.

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

namespace engine {

class DisplaySettings : public Subsystem {
public:
    static constexpr const char* kFullscreenKey = "WindowFullscreen";
    static constexpr const char* kVsyncKey = "WindowVsync";

    explicit DisplaySettings(World& world);
    static DisplaySettings& Get() { return GetSystem<DisplaySettings>(CurrentWorld()); }

    bool fullscreen() const { return fullscreen_; }
    bool vsync() const { return vsync_; }
    // Store the choice and hand it to the window back end, if there is one.
    void SetFullscreen(bool on);
    void SetVsync(bool on);
    // The window switched by itself: store it without calling the back end.
    void NoteFullscreen(bool on);

    // The window back end; empty without a window.
    std::function<void(bool)> applyFullscreen;
    std::function<void(bool)> applyVsync;
    bool hasWindow() const { return static_cast<bool>(applyFullscreen); }

private:
    World& world_;
    bool fullscreen_ = false;
    bool vsync_ = true;
};

}  // namespace engine
