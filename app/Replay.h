#pragma once
// Replays: one run's input written down, and played back to check that the game does exactly the
// same again. A text file, floats in hexadecimal so that they read back exactly:
//
//   brick-isles replay 1
//   seed 7
//   level 0                  the stored "Level" at the start (for people reading the file)
//   autopilot 1              the autopilot had the seat: a replay lets it look at the arena again,
//                            since its physics queries are part of what the game went through
//   prefs 1234               a byte count, then the stored settings at the start, verbatim
//   <the stored settings>
//   f <dt> <tokens...>       one line per frame (see ReplayFrame)
//   h <frame> <hash>         after every 60th frame: StateHash of the world
//   end <frames>
//
// A frame's tokens: "w x y" window steering axes, "s x y" the autopilot's stick, "r w h" the UI
// resolution when it changed, "l" the window lost focus, "i type code x y" a device event as the
// input state applied it, "p action x y" a scripted or submitted pointer sample.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"

namespace engine {
class World;
}

namespace app {

struct ReplayFrame {
    float dt = 0;
    std::optional<engine::Vector2> steer;  // fed to the joysticks and the hold events first
    std::optional<engine::Vector2> stick;  // then put on every joystick
    int width = 0, height = 0;             // 0: unchanged
    bool focusLost = false;
    std::vector<engine::InputState::RawEvent> input;
    std::vector<engine::PointerSample> pointer;
};

// The state a replay must reproduce: frame count, game time, how far the shared random stream
// has gone, and every scene object's name, activity and placement (but for UI elements, which the
// renderer lays out), in hierarchy order.
uint64_t StateHash(engine::World& world);

class ReplayRecorder {
public:
    static constexpr int kHashEvery = 60;

    // Call after the seed is set and the stored settings exist, before the manager scene boots.
    ReplayRecorder(engine::World& world, uint64_t seed, bool autopilot, const std::string& path);
    ~ReplayRecorder();
    ReplayRecorder(const ReplayRecorder&) = delete;
    ReplayRecorder& operator=(const ReplayRecorder&) = delete;

    // Empty when the file is being written; otherwise why not (the run goes on unrecorded).
    const std::string& error() const { return error_; }

    // What the front end fed before the coming frame's step.
    void NoteFrameTime(float dt) { frame_.dt = dt; }
    void NoteSteering(engine::Vector2 axes) { frame_.steer = axes; }
    void NoteStick(engine::Vector2 axes) { frame_.stick = axes; }
    void NoteFocusLost() { frame_.focusLost = true; }
    // After each World::Step; writes the frame and, every 60th frame, the hash.
    void EndFrame();
    int64_t frames() const { return frames_; }

private:
    engine::World& world_;
    std::FILE* file_ = nullptr;
    std::string error_, path_;
    ReplayFrame frame_;
    int width_ = 0, height_ = 0;
    int64_t frames_ = 0;
};

class ReplayPlayer {
public:
    // Reads a whole recording. nullopt, with a message naming the file and the line, when it
    // cannot be read, is damaged or is not a replay of this game.
    static std::optional<ReplayPlayer> Load(const std::string& path, std::string& error);

    uint64_t seed() const { return seed_; }
    bool autopilot() const { return autopilot_; }
    const std::string& prefsText() const { return prefs_; }
    size_t frameCount() const { return frames_.size(); }
    const ReplayFrame& frame(size_t i) const { return frames_[i]; }

    struct Handlers {
        std::function<void(engine::Vector2)> steer;  // nullptr: the window feeds the steering
        std::function<void(engine::Key)> keyDown;
        std::function<void()> focusLost;
    };
    // Before frame i's step: queues its device events and pointer samples, sets its resolution
    // and stick, and calls the handlers the window would have called.
    void Feed(engine::World& world, size_t i, const Handlers& handlers) const;
    // After frame i's step: false, with the message naming the frame, when its hash differs.
    bool Check(engine::World& world, size_t i, std::string& message) const;

private:
    std::string path_;
    uint64_t seed_ = 0;
    bool autopilot_ = false;
    std::string prefs_;
    std::vector<ReplayFrame> frames_;
    std::vector<std::pair<int64_t, uint64_t>> hashes_;  // (frame index, hash), ascending
};

}  // namespace app
