#pragma once
// The scripted player of headless runs (and of --autopilot in a window): it steers the ball
// through the game panel's joystick to the nearest coin while keeping clear of mines. The
// framework's runner does the rest a person would: the first touch and the result panels.

#include <string>

#include "engine/core/Math.h"
#include "runner/HeadlessRunner.h"

namespace coindash {

class CoinLevel;

class Pilot : public Tandrix::Runner::ScriptedPlayer {
public:
    void Update() override;
    void Release() override;

    // Where the stick points to reach `target` from `from` while keeping clear of the mines
    // (length at most 1). Exposed for the tests.
    static engine::Vector2 Steer(engine::Vector3 from, engine::Vector3 target, const CoinLevel& level,
                                 float clearance);
};

// The game's figures on each level's line: ", coins 12/12".
class CoinReport : public Tandrix::Runner::LevelReport {
public:
    std::string Detail(const Tandrix::Runner::LevelResult& level) override;
};

}  // namespace coindash
