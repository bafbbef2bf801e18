/*
 * Steers a character from the on-screen stick through a character controller. StartPlayer, bound
 * to the level's start event, looks up the controller and sets canPlay, which Update needs before
 * it does anything. Each running frame then turns the stick axes into a signed target angle, moves
 * the controller, feeds the animator and eases the body's yaw towards that angle.
 */
#include "characters/CharacterMovement.h"

#include <cmath>

#include "arena/ArenaServices.h"
#include "engine/core/Time.h"
#include "framework/events/EventHandler.h"

using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventTypes;

void CharacterMovement::Reflect(engine::FieldVisitor& v) {
    QXMonoBehaviour::Reflect(v);
    v.Field("rotAngle", rotAngle);
    v.Field("turnnSmoothVelocity", turnnSmoothVelocity);
    v.Field("controller", controller);
    v.Field("onScreenJoystick", onScreenJoystick);
    v.Field("_playerScriptable", _playerScriptable);
    v.Field("anim", anim);
    v.Field("canPlay", canPlay);
}

void CharacterMovement::OnSceneLoadComplete() {
    arena::RegisterLevelHandler(EventTypes::LevelStart, EventHandler::Of(this, &CharacterMovement::StartPlayer));
}

void CharacterMovement::StartPlayer(Tandrix::Managers::Events::EventArgs*) {
    controller = GetComponent<engine::CharacterController>();
    canPlay = true;
}

void CharacterMovement::Update() {
    if (!canPlay) return;
    engine::FloatingJoystick& stick = *onScreenJoystick;
    const float h = stick.Horizontal();
    const float v = stick.Vertical();
    engine::Animator& a = *anim;
    if (h != 0 && v != 0) {
        a.SetBool("Run", true);
        a.transform().SetLocalRotation(engine::Quaternion::identity());
        const engine::Vector3 to = engine::Vector3(h, 0, v).normalized();
        // The clamp keeps rounding from handing acos a value just outside -1 to 1, which would
        // give NaN.
        const float size = std::acos(std::fmin(1.0f, std::fmax(-1.0f, engine::Vector3::Dot(engine::Vector3::forward(), to)))) *
                           engine::Mathf::Rad2Deg;
        // acos yields only 0 to 180 degrees, so the sign of h picks the side: h = 1, v = 1 gives
        // 45, h = -1, v = 1 gives -45.
        rotAngle = h >= 0 ? size : -size;
        const float dt = engine::Time::deltaTime();
        const PlayerScriptable& data = *_playerScriptable;
        if (stick.sceneObject().activeInHierarchy()) {
            // The axes are not normalised: a diagonal deflection moves faster.
            engine::CharacterController& mover = *controller;
            mover.Move((engine::Vector3::forward() * v + engine::Vector3::right() * h) * (dt * data.speed / 5.0f));
            engine::Vector3 p = transform().position();
            // Move may change the height, so it is pinned back to kHeight after each step.
            transform().SetPosition({p.x, kHeight, p.z});
            const engine::Vector3 vel = mover.velocity();
            // Ground speed only, quartered: 3 along x and 4 along z is 5, so 1.25.
            a.SetFloat("Speed", std::sqrt(vel.x * vel.x + vel.z * vel.z) * 0.25f);
        }
        // The smoothing velocity is a field because it must carry over between frames.
        const float yaw = engine::Mathf::SmoothDampAngle(transform().eulerAngles().y, rotAngle, turnnSmoothVelocity,
                                                         data.rotationSpeed, dt);
        transform().SetRotation(engine::Quaternion::Euler(0, yaw, 0));
    } else {
        a.SetBool("Run", false);
        a.transform().SetLocalRotation(engine::Quaternion::identity());
    }
}
