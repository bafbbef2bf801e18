#include "games/coin-dash/Pilot.h"

#include <cmath>
#include <limits>

#include "engine/ui/FloatingJoystick.h"
#include "games/coin-dash/CoinLevel.h"
#include "games/coin-dash/Pickups.h"
#include "games/coin-dash/Roller.h"

namespace coindash {
namespace {

// How far beyond touching the pilot keeps from a mine, and how far ahead it looks for one.
constexpr float kMineMargin = 0.9f;
constexpr float kLookAhead = 3.5f;

engine::Vector2 Flat(engine::Vector3 v) { return {v.x, v.z}; }

}  // namespace

engine::Vector2 Pilot::Steer(engine::Vector3 from, engine::Vector3 target, const CoinLevel& level, float clearance) {
    engine::Vector2 toTarget = Flat(target) - Flat(from);
    const float distance = toTarget.magnitude();
    if (distance < 1e-4f) return {};
    engine::Vector2 dir = toTarget / distance;
    // Mines near the way ahead push the heading sideways, the nearer the harder.
    engine::Vector2 push;
    for (const Mine* m : level.mines()) {
        const engine::Vector2 toMine = Flat(m->transform().position()) - Flat(from);
        const float d = toMine.magnitude();
        const float keep = m->radius + clearance + kMineMargin;
        if (d > keep + kLookAhead || d < 1e-4f) continue;
        // Only mines ahead, or very close behind, matter.
        const float ahead = toMine.x * dir.x + toMine.y * dir.y;
        if (ahead < 0.0f && d > keep) continue;
        // Sideways away from the mine; the side the target is on when the mine is straight ahead.
        engine::Vector2 away{-toMine.x / d, -toMine.y / d};
        engine::Vector2 side{-dir.y, dir.x};
        if (side.x * away.x + side.y * away.y < 0.0f) side = side * -1.0f;
        const float weight = std::fmin(3.0f, (keep + kLookAhead - d) / kLookAhead * 2.0f);
        push = push + (side + away * (d < keep ? 1.5f : 0.3f)) * weight;
    }
    engine::Vector2 steer = dir + push;
    const float m = steer.magnitude();
    return m > 1e-4f ? steer / m : dir;
}

void Pilot::Release() {
    if (engine::FloatingJoystick* stick = Roller::Stick()) stick->SetExternalInput({});
}

void Pilot::Update() {
    CoinLevel* level = CoinLevel::Current();
    engine::FloatingJoystick* stick = Roller::Stick();
    if (!stick) return;
    Roller* ball = level ? level->player.get() : nullptr;
    if (!ball || level->state() != CoinLevel::State::Playing) {
        stick->SetExternalInput({});
        return;
    }
    // The nearest coin still there; a coin next to a mine is left for later.
    const engine::Vector3 at = ball->transform().position();
    const Coin* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    for (const Coin* c : level->coins()) {
        if (c->collected()) continue;
        const engine::Vector3 p = c->transform().position();
        float cost = engine::Vector2::Distance(Flat(p), Flat(at));
        for (const Mine* m : level->mines())
            if (engine::Vector2::Distance(Flat(m->transform().position()), Flat(p)) < m->radius + ball->radius + 0.6f)
                cost += 6.0f;
        if (cost < bestCost) {
            bestCost = cost;
            best = c;
        }
    }
    stick->SetExternalInput(best ? Steer(at, best->transform().position(), *level, ball->radius) : engine::Vector2{});
}

std::string CoinReport::Detail(const Tandrix::Runner::LevelResult&) {
    const CoinLevel* level = CoinLevel::Current();
    if (!level) return {};
    return ", coins " + std::to_string(level->collected()) + "/" + std::to_string(level->coinsToWin);
}

}  // namespace coindash
