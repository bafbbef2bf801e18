/*
 * Runs four interpolations, each split in two: a starter that checks its arguments and launches
 * the work on the given behaviour, and a coroutine that does it. The coroutines share one shape:
 * write the value for progress p, add the frame's share through Advance, wait a frame, and after
 * the loop write the exact target. They hold engine::Ref rather than raw pointers and fetch the
 * object anew after each wait, because it may be gone by then.
 */
#include "presentation/Lerper.h"

#include <stdexcept>

#include "engine/core/Time.h"

namespace TNX::Utility {

using engine::Color;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr const char* kBaseColor = "_BaseColor";

// Throws std::invalid_argument naming the operation when the behaviour is null, so the starters
// can use the returned reference unchecked.
engine::Behaviour& Require(engine::Behaviour* b, const char* op) {
    if (!b) throw std::invalid_argument(std::string("Lerper::") + op + ": no behaviour to run on");
    return *b;
}

// Progress after one step. A duration of 0 or less completes at once, so the routine ends on
// its next step instead of dividing by zero (or running backwards).
float Advance(float p, float duration) {
    if (duration <= 0) return 1.0f;
    // With a duration of 0.5 s and a frame of 0.1 s, p grows by 0.2.
    return p + engine::Time::deltaTime() / duration;
}

}  // namespace

engine::Routine Lerper::LerpToTargetRotation(Ref<Transform> target, Quaternion targetLocalRot,
                                             float duration) {
    Transform* t = target.get();
    if (!t) co_return;
    // Read once, before the loop: blending from the current rotation instead would compound the
    // steps and distort the timing.
    const Quaternion start = t->localRotation();
    float p = 0;
    while (p < 1) {
        if (!(t = target.get())) co_return;
        t->SetLocalRotation(Quaternion::Lerp(start, targetLocalRot, p));
        p = Advance(p, duration);
        co_await engine::NextFrame{};
    }
    // The loop ends at p >= 1 without writing that value: with steps of 0.25 it writes 0, 0.25,
    // 0.5 and 0.75, and this line supplies the end.
    if ((t = target.get())) t->SetLocalRotation(targetLocalRot);
}

engine::Routine Lerper::LerpToTargetWorldRotation(Ref<Transform> target, Quaternion targetRot,
                                                  float duration) {
    Transform* t = target.get();
    if (!t) co_return;
    const Quaternion start = t->rotation();
    float p = 0;
    while (p < 1) {
        if (!(t = target.get())) co_return;
        t->SetRotation(Quaternion::Lerp(start, targetRot, p));
        p = Advance(p, duration);
        co_await engine::NextFrame{};
    }
    if ((t = target.get())) t->SetRotation(targetRot);
}

engine::Routine Lerper::ColorLerp(Ref<engine::Material> mat, Color a, Color b, float duration) {
    float p = 0;
    while (p < 1) {
        // A material that is gone ends the fade without touching anything.
        engine::Material* m = mat.get();
        if (!m) co_return;
        m->SetColor(kBaseColor, Color::Lerp(a, b, p));
        p = Advance(p, duration);
        co_await engine::NextFrame{};
    }
    if (engine::Material* m = mat.get()) m->SetColor(kBaseColor, b);
}

engine::Routine Lerper::LerpToTargetLocalPos(Ref<Transform> target, Ref<Transform> parent, float duration) {
    Transform* t = target.get();
    if (!t) co_return;
    t->SetParent(parent.get(), true);
    // Read after the reparenting, since the start must be in the new parent's coordinates.
    const Vector3 start = t->localPosition();
    float p = 0;
    while (p < 1) {
        if (!(t = target.get())) co_return;
        // A lerp toward zero: from (4, 0, 0) at p = 0.25 this gives (3, 0, 0).
        t->SetLocalPosition(start * (1.0f - engine::Mathf::Clamp01(p)));
        p = Advance(p, duration);
        co_await engine::NextFrame{};
    }
    if ((t = target.get())) t->SetLocalPosition(Vector3::zero());
}

engine::Coroutine Lerper::LocalRotationLerp(engine::Behaviour* toLerp, Quaternion targetLocalRot,
                                            float duration) {
    engine::Behaviour& b = Require(toLerp, "LocalRotationLerp");
    return b.StartCoroutine(LerpToTargetRotation(&b.transform(), targetLocalRot, duration));
}

engine::Coroutine Lerper::WorldRotationLerp(engine::Behaviour* toLerp, Quaternion targetLocalRot,
                                            float duration) {
    engine::Behaviour& b = Require(toLerp, "WorldRotationLerp");
    return b.StartCoroutine(LerpToTargetWorldRotation(&b.transform(), targetLocalRot, duration));
}

engine::Coroutine Lerper::ColorChange(engine::Behaviour* toLerp, engine::Material* mat, Color a, Color b,
                                      float duration) {
    engine::Behaviour& runner = Require(toLerp, "ColorChange");
    // Tested before the material, so an inactive runner gets an empty handle even with a null mat,
    // while a null toLerp has already thrown.
    if (!runner.isActiveAndEnabled()) return {};
    if (!mat)
        throw std::invalid_argument("Lerper::ColorChange on " + runner.sceneObject().name + ": no material");
    return runner.StartCoroutine(ColorLerp(mat, a, b, duration));
}

engine::Coroutine Lerper::LocalPositionLerp(engine::Behaviour* toLerp, Transform* parent, float duration) {
    engine::Behaviour& b = Require(toLerp, "LocalPositionLerp");
    return b.StartCoroutine(LerpToTargetLocalPos(&b.transform(), parent, duration));
}

}  // namespace TNX::Utility
