/*
 * Keeps the fullscreen and vsync flags in step with the preferences: the constructor loads them,
 * and each setter updates the member and the store before it calls the window's callback, if one
 * is set.
 */
#include "engine/platform/Display.h"

#include "engine/core/Subsystem.h"
#include "engine/platform/Prefs.h"

namespace engine {

DisplaySettings::DisplaySettings(World& world) : world_(world) {
    auto& prefs = GetSystem<PrefsStore>(world_);
    fullscreen_ = prefs.GetIntInRange(kFullscreenKey, 0, 0, 1) == 1;
    vsync_ = prefs.GetIntInRange(kVsyncKey, 1, 0, 1) == 1;
}

void DisplaySettings::NoteFullscreen(bool on) {
    fullscreen_ = on;
    auto& prefs = GetSystem<PrefsStore>(world_);
    // The fallback -1 matches neither 0 nor 1, so a first choice is stored even when it equals the
    // default.
    if (prefs.GetInt(kFullscreenKey, -1) != (on ? 1 : 0)) prefs.SetInt(kFullscreenKey, on ? 1 : 0);
}

void DisplaySettings::SetFullscreen(bool on) {
    NoteFullscreen(on);
    if (applyFullscreen) applyFullscreen(on);
}

void DisplaySettings::SetVsync(bool on) {
    vsync_ = on;
    auto& prefs = GetSystem<PrefsStore>(world_);
    if (prefs.GetInt(kVsyncKey, -1) != (on ? 1 : 0)) prefs.SetInt(kVsyncKey, on ? 1 : 0);
    if (applyVsync) applyVsync(on);
}

}  // namespace engine
