/*
 * Drives the camera on its own object from whichever virtual camera the registry reports as live.
 * Once per LateUpdate it advances the shake, detects a change of live camera, starts or continues
 * a blend, and hands the resulting pose to Show, which writes the Transform and the Camera. The
 * last pose is kept without shake, so it can serve as the start of a new blend. With no live
 * camera the blend is dropped and the pose stays.
 */
#include "engine/vcam/CameraBrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"

namespace engine {

void CameraBlend::Reflect(FieldVisitor& v) {
    v.Field("ease", ease);
    v.Field("time", time);
    v.Field("curve", curve);
}

void CustomCameraBlend::Reflect(FieldVisitor& v) {
    v.Field("from", from);
    v.Field("to", to);
    v.Field("blend", blend);
}

void CameraBrain::Reflect(FieldVisitor& v) {
    v.Field("defaultBlend", defaultBlend);
    v.Field("customBlends", customBlends);
    v.Field("ignoreTimeScale", ignoreTimeScale);
}

// Returns a reference into customBlends or to defaultBlend, so it holds only while those are
// unchanged; LateUpdate copies it. With no previous camera, only entries with an empty from can
// match.
const CameraBlend& CameraBrain::BlendFor(const VirtualCamera* from, const VirtualCamera& to) const {
    const std::string* fromName = from ? &from->sceneObject().name : nullptr;
    const std::string& toName = to.sceneObject().name;
    // Most specific first: both names, then "any to this", then "this to any", then "any to any".
    auto matches = [&](const CustomCameraBlend& c, bool anyFrom, bool anyTo) {
        // An empty name is the wildcard. An entry is considered only in the pass with the same
        // wildcards, which keeps a general entry from beating a specific one listed later.
        if (c.from.empty() != anyFrom || c.to.empty() != anyTo) return false;
        return (anyFrom || (fromName && c.from == *fromName)) && (anyTo || c.to == toName);
    };
    const bool passes[4][2] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& pass : passes)
        for (const CustomCameraBlend& c : customBlends)
            if (matches(c, pass[0], pass[1])) return c.blend;
    return defaultBlend;
}

float CameraBrain::blendProgress() const {
    if (!blending_) return 1.0f;
    // The division is sound because LateUpdate starts a blend only for a time above zero.
    return Mathf::Clamp01(static_cast<float>(elapsed_ / blend_.time));
}

void CameraBrain::Shake(float amplitude, float duration) {
    // Compared with the faded amplitude, not the original: strength 1 with half its time left
    // counts as 0.25, so a new 0.2 is ignored and 0.5 takes over.
    if (amplitude <= 0 || duration <= 0 || amplitude < shakeAmplitude()) return;
    shakeStrength_ = amplitude;
    shakeDuration_ = shakeLeft_ = duration;
}

float CameraBrain::shakeAmplitude() const {
    if (shakeLeft_ <= 0 || shakeDuration_ <= 0) return 0;
    float k = shakeLeft_ / shakeDuration_;
    return shakeStrength_ * k * k;
}

void CameraBrain::LateUpdate() {
    const float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (shakeLeft_ > 0) {
        shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
        shakeClock_ += dt;
        // The amplitude is zero now, so this removes the last offset even if no live camera calls
        // Show below.
        if (shakeLeft_ <= 0 && hasOutput_) Show(output_);  // settle back where it belongs
    }
    VirtualCamera* live = GetSystem<VirtualCameraRegistry>(CurrentWorld()).Live();
    VirtualCamera* previous = live_.get();
    if (live != previous) {
        if (live) {
            // The new camera needs a current pose before it is shown or blended towards.
            live->UpdateState(dt);
            const CameraBlend& b = BlendFor(previous, *live);
            if (hasOutput_ && b.time > 0.0f) {
                // Interrupting a blend starts the new one from what is on screen now.
                from_ = blending_ ? nullptr : previous;
                fromPose_ = output_;
                blend_ = b;
                blending_ = true;
                elapsed_ = 0.0;
            } else {
                // The first camera shown, or a blend time of zero, cuts straight to the new pose.
                blending_ = false;
            }
        }
        live_ = live;
    } else if (live) {
        live->UpdateState(dt);
    }
    if (!live) {
        // Nothing to show: the camera keeps its last pose.
        blending_ = false;
        return;
    }
    const CameraPose& to = live->State();
    if (!blending_) {
        Show(to);
        return;
    }
    // A source camera that is still active keeps moving during the blend; otherwise the last
    // fromPose_ stands.
    if (VirtualCamera* f = from_.get(); f && f->isActiveAndEnabled()) {
        f->UpdateState(dt);
        fromPose_ = f->State();
    }
    elapsed_ += dt;
    float t = static_cast<float>(elapsed_ / blend_.time);
    // The small tolerance ends a blend whose summed frame times land just short of its length.
    if (t >= 1.0f - 1e-6f) {
        blending_ = false;
        from_ = nullptr;
        Show(to);
        return;
    }
    // An ease may leave 0 to 1, hence the unclamped interpolation: e = 1.1 between fields of view
    // 40 and 60 gives 62.
    float e = blend_.ease == Ease::Curve ? Eases::Evaluate(blend_.curve, t) : Eases::Evaluate(blend_.ease, t);
    CameraPose p;
    p.position = Vector3::LerpUnclamped(fromPose_.position, to.position, e);
    p.rotation = Quaternion::SlerpUnclamped(fromPose_.rotation, to.rotation, e);
    p.fieldOfView = Mathf::LerpUnclamped(fromPose_.fieldOfView, to.fieldOfView, e);
    p.nearClipPlane = Mathf::LerpUnclamped(fromPose_.nearClipPlane, to.nearClipPlane, e);
    p.farClipPlane = Mathf::LerpUnclamped(fromPose_.farClipPlane, to.farClipPlane, e);
    Show(p);
}

void CameraBrain::Show(const CameraPose& p) {
    // Stored before the shake is added, so offsets never build up from frame to frame.
    output_ = p;
    hasOutput_ = true;
    Vector3 position = p.position;
    if (float a = shakeAmplitude(); a > 0) {
        const float t = shakeClock_;
        // Each sum stays within 1.5 either way, and 1.5 * 0.67 is about 1, so the offset per axis
        // peaks near the amplitude. It follows the camera's own right and up.
        float x = std::sin(t * 47.0f) + 0.5f * std::sin(t * 83.0f + 1.3f);
        float y = std::sin(t * 59.0f + 0.7f) + 0.5f * std::sin(t * 97.0f + 2.1f);
        position += (p.rotation * Vector3::right()) * (x * a * 0.67f) + (p.rotation * Vector3::up()) * (y * a * 0.67f);
    }
    transform().SetPositionAndRotation(position, p.rotation);
    if (Camera* cam = GetComponent<Camera>()) {
        cam->fieldOfView = p.fieldOfView;
        cam->nearClipPlane = p.nearClipPlane;
        cam->farClipPlane = p.farClipPlane;
    }
}

void RegisterVcamTypes() {
    RegisterEnum<VirtualCamera::FollowSpace>("FollowSpace", {{"World", VirtualCamera::FollowSpace::World},
                                                             {"Target", VirtualCamera::FollowSpace::Target}});
    // The tween layer may have named the eases already; the names are the same either way.
    if (EnumInfoOf<Ease>().values.empty()) {
        std::vector<std::pair<std::string, Ease>> eases;
        // Relies on the Ease values running from 0 to Curve without gaps.
        for (int i = 0; i <= static_cast<int>(Ease::Curve); ++i)
            eases.emplace_back(std::string(Eases::Name(static_cast<Ease>(i))), static_cast<Ease>(i));
        RegisterEnum<Ease>("Ease", std::move(eases));
    }
    RegisterType<VirtualCamera>("VirtualCamera");
    RegisterType<CameraBrain>("CameraBrain");
}

}  // namespace engine
