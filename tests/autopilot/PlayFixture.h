#pragma once
// Boots the shipped game headless in a fresh temporary profile, starting at a chosen level, and
// plays it frame by frame through the headless session (so the autopilot is in the player's seat
// unless switched off).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/Headless.h"
#include "app/Registration.h"
#include "characters/PlayerMovement.h"
#include "engine/content/SceneManager.h"
#include "support/OwnedWorld.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Profile.h"

namespace autopilot_test {

namespace fs = std::filesystem;

struct TempFolder {
    fs::path path;
    TempFolder() {
        static int counter = 0;
        path = fs::temp_directory_path() /
               ("brick-autopilot-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

class Play {
public:
    // level: the stored "Level" before boot (0 plays the first shipped level on a fresh list).
    // frameMs: each frame lasts from .first to .second milliseconds ({0, 0}: the fixed frame).
    Play(int level, uint64_t seed, const std::string& trace = "", std::pair<float, float> frameMs = {0, 0}) {
        engine::Profile::SetFolder((folder.path / "profile").string());
        app::RegisterAllTypes();
        {
            // The stored level is written by a runtime of its own, as an earlier run would have.
            test::OwnedWorld writer;
            engine::Prefs::SetInt("Level", level);
            engine::Prefs::Save();
        }
        world = std::make_unique<test::OwnedWorld>();
        world->random().InitState(seed);
        engine::SceneManager::Get().LoadSceneNow("ManagerScene");
        app::Options options;
        options.headless = true;
        options.levels = 1;
        options.seed = seed;
        options.trace = trace;
        options.frameMsMin = frameMs.first;
        options.frameMsMax = frameMs.second;
        session = std::make_unique<app::HeadlessSession>(*world, options);
    }
    ~Play() {
        session.reset();
        world.reset();
    }

    // The player's character of the level being played, or nullptr.
    PlayerMovement* Player() const {
        for (PlayerMovement* p : world->FindObjectsOfType<PlayerMovement>())
            if (p->started) return p;
        return nullptr;
    }

    // Steps until a level has ended (or the headless session's own ten-minute limit gave it up),
    // calling each after every frame.
    void PlayOne(const std::function<void()>& each = {}) {
        const int frames = 60 * 700;
        for (int f = 0; f < frames && session->results().empty(); ++f) {
            session->Step();
            if (each) each();
        }
    }

    // Steps until the condition holds; false when maxSeconds of game time went by first.
    bool StepUntil(const std::function<bool()>& condition, double maxSeconds) {
        const double until = world->time().time + maxSeconds;
        while (world->time().time < until) {
            if (condition()) return true;
            session->Step();
        }
        return condition();
    }

    TempFolder folder;
    std::unique_ptr<test::OwnedWorld> world;
    std::unique_ptr<app::HeadlessSession> session;
};

// True when nothing a character can stand on is under the point (open water or no floor at all).
inline bool OverWater(engine::Vector3 p) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast({p.x, 3.0f, p.z}, engine::Vector3::down(), hit, 10.0f, (1 << 0) | (1 << 4),
                                  engine::QueryTriggerInteraction::Ignore))
        return true;
    const engine::Collider* c = hit.collider.get();
    return c && c->CompareTag("Water");
}

}  // namespace autopilot_test
