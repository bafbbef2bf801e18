#pragma once
// Sits on the main camera and shows the live virtual camera. When another one goes live the
// brain blends position, rotation and lens from what it showed to the new camera over the blend
// time with the blend's ease (a blend time of 0 cuts). The first camera it ever shows is a cut.
// It moves its own transform in LateUpdate, after gameplay has moved the targets, and writes the
// lens to the Camera beside it when there is one.
//
// Shake: Shake(amplitude, duration) jolts what is shown (not the blend it comes from) by up to
// amplitude world units across the view, fading out over duration seconds of the brain's clock. A
// weaker shake while a stronger one runs changes nothing; the offsets are smooth sums of sines, so
// a shake draws nothing from the shared random generator.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/tween/Ease.h"
#include "engine/vcam/VirtualCamera.h"

namespace engine {

struct CameraBlend {
    Ease ease = Ease::InOutCubic;
    float time = 2.0f;     // seconds; 0 or less cuts
    AnimationCurve curve;  // used when ease is Ease::Curve, over progress 0..1
    void Reflect(FieldVisitor& v);
};

// A blend for a particular pair of cameras, by scene object name; an empty name matches any.
struct CustomCameraBlend {
    std::string from, to;
    CameraBlend blend;
    void Reflect(FieldVisitor& v);
};

class CameraBrain final : public Behaviour {
public:
    CameraBlend defaultBlend;
    std::vector<CustomCameraBlend> customBlends;
    // Blend on real time (keeps blending while the game is paused).
    bool ignoreTimeScale = false;

    void Reflect(FieldVisitor& v) override;
    void LateUpdate() override;

    // The live virtual camera (the one blended to), or nullptr.
    VirtualCamera* ActiveVirtualCamera() const { return live_.get(); }
    bool IsBlending() const { return blending_; }
    // Raw progress of the running blend in [0, 1]; 1 when not blending.
    float blendProgress() const;
    // What the brain shows this frame.
    const CameraPose& output() const { return output_; }
    // The blend that applies from one camera to another (custom pairs first, then the default).
    const CameraBlend& BlendFor(const VirtualCamera* from, const VirtualCamera& to) const;

    void Shake(float amplitude, float duration);
    // The reach of the running shake now (0 when still).
    float shakeAmplitude() const;

private:
    void Show(const CameraPose& p);

    Ref<VirtualCamera> live_;
    Ref<VirtualCamera> from_;  // followed while still enabled
    CameraPose fromPose_;
    CameraPose output_;
    CameraBlend blend_;
    bool hasOutput_ = false;
    bool blending_ = false;
    double elapsed_ = 0.0;  // double: sixty frames of 1/60 s must add up to one second
    float shakeStrength_ = 0, shakeDuration_ = 0, shakeLeft_ = 0, shakeClock_ = 0;
};

// Registers the virtual camera types (idempotent).
void RegisterVcamTypes();

}  // namespace engine
