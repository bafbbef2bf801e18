/*
 * Moves the ball each frame: Update reads the stick while playing, lets Step work out the next
 * velocity and position, stores both, then turns the visual by the distance rolled. Step touches
 * no scene and keeps no state, so the motion rule can be run alone.
 */
#include "games/coin-dash/Roller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/FloatingJoystick.h"
#include "menus/GamePanel.h"

namespace coindash {

void Roller::Reflect(engine::FieldVisitor& v) {
    v.Field("maxSpeed", maxSpeed);
    v.Field("acceleration", acceleration);
    v.Field("radius", radius);
    v.Field("halfExtent", halfExtent);
    v.Field("ball", ball);
}

engine::FloatingJoystick* Roller::Stick() { return GamePanel::RunningJoystick(); }

void Roller::SetPlaying(bool playing) {
    playing_ = playing;
    // Update keeps running after the stop, so a velocity left here would let the ball coast on
    // while it slows down.
    if (!playing) velocity_ = {};
}

Roller::Motion Roller::Step(Motion now, engine::Vector2 stick, float dt) const {
    if (stick.sqrMagnitude() > 1.0f) stick = stick.normalized();
    const engine::Vector3 wanted{stick.x * maxSpeed, 0.0f, stick.y * maxSpeed};
    engine::Vector3 change = wanted - now.velocity;
    // The most the velocity may change in this step: with the defaults at 60 frames a second 20 /
    // 60 = 0.33, so reaching 7 from rest takes about 21 frames.
    const float most = acceleration * dt;
    if (change.magnitude() > most) change = change.normalized() * most;
    Motion next{now.position, now.velocity + change};
    next.velocity.y = 0.0f;
    next.position = now.position + next.velocity * dt;
    // The walls: the ball's edge stops at them and loses its speed into them.
    const float limitX = std::max(0.0f, halfExtent.x - radius);
    // A ball wider than the floor gets a limit of 0, which keeps the clamp range from reversing.
    const float limitZ = std::max(0.0f, halfExtent.y - radius);
    if (std::fabs(next.position.x) > limitX) {
        next.position.x = std::clamp(next.position.x, -limitX, limitX);
        next.velocity.x = 0.0f;
    }
    if (std::fabs(next.position.z) > limitZ) {
        next.position.z = std::clamp(next.position.z, -limitZ, limitZ);
        next.velocity.z = 0.0f;
    }
    return next;
}

void Roller::Update() {
    const float dt = engine::Time::deltaTime();
    if (dt <= 0.0f) return;
    engine::Vector2 stick;
    if (playing_)
        if (engine::FloatingJoystick* j = Stick()) stick = j->Direction();
    Motion next = Step({transform().position(), velocity_}, stick, dt);
    velocity_ = next.velocity;
    transform().SetPosition(next.position);
    // Rolling: turn about the axis across the motion by the distance over the radius.
    const float speed = velocity_.magnitude();
    if (ball && speed > 1e-4f && radius > 0.0f) {
        const engine::Vector3 axis = engine::Vector3::Cross(engine::Vector3::up(), velocity_ / speed);
        // Arc over radius, in degrees: speed 7 for 1/60 s at radius 0.5 is 0.233 radians, about
        // 13.4 degrees.
        const float degrees = speed * dt / radius * 57.29578f;
        ball->SetRotation(engine::Quaternion::AngleAxis(degrees, axis) * ball->rotation());
    }
}

}  // namespace coindash
