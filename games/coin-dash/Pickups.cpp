/*
 * Coins and mines record where they were placed and derive later positions from that point, so
 * their motion does not drift. A coin animates itself on frame time until collecting it
 * deactivates its object; a mine moves only when MoveTo is given the play time.
 */
#include "games/coin-dash/Pickups.h"

#include <cmath>

#include "engine/core/Time.h"

namespace coindash {
namespace {
constexpr float kTwoPi = 6.2831853f;
}

void Coin::Reflect(engine::FieldVisitor& v) {
    v.Field("value", value);
    v.Field("spinSpeed", spinSpeed);
    v.Field("bobHeight", bobHeight);
    v.Field("bobPeriod", bobPeriod);
}

void Coin::Start() {
    if (started_) return;
    started_ = true;
    home_ = transform().position();
}

bool Coin::Collect() {
    if (collected_) return false;
    collected_ = true;
    sceneObject().SetActive(false);
    return true;
}

void Coin::Update() {
    const float dt = engine::Time::deltaTime();
    transform().Rotate(engine::Vector3{0.0f, spinSpeed * dt, 0.0f}, engine::Transform::Space::World);
    if (bobPeriod > 0.0f) {
        phase_ = std::fmod(phase_ + dt / bobPeriod, 1.0f);
        transform().SetPosition(home_ + engine::Vector3{0.0f, bobHeight * std::sin(phase_ * kTwoPi), 0.0f});
    }
}

void Mine::Reflect(engine::FieldVisitor& v) {
    v.Field("radius", radius);
    v.Field("travel", travel);
    v.Field("period", period);
}

void Mine::Start() {
    if (started_) return;
    started_ = true;
    home_ = transform().position();
}

engine::Vector3 Mine::PositionAt(float playSeconds) const {
    if (period <= 0.0f || travel.sqrMagnitude() == 0.0f) return home_;
    // Goes from 0 to 1 and back: with a period of 4 it is 0.5 at 1 s, 1 at 2 s and 0 again at 4 s.
    const float share = 0.5f - 0.5f * std::cos(playSeconds / period * kTwoPi);
    return home_ + travel * share;
}

void Mine::MoveTo(float playSeconds) {
    // The placed point must be read before the first move overwrites it; later calls return at
    // once.
    Start();
    transform().SetPosition(PositionAt(playSeconds));
}

}  // namespace coindash
