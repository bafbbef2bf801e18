#pragma once
// The character's body as the player sees it: a blocky figure (legs, body, arms with hands, a big
// head with eyes and a hat) whose parts are submitted to the renderer each frame, posed from what
// the character does. It reads the animation state machine's "Type" and "Speed" (see
// AnimationController), whether the ragdoll has the body (knocked down) and whether the character
// is waiting in the water to respawn, and blends between the poses over a fraction of a second, so
// nothing snaps. A knocked-down figure falls on its back in one piece.
//
// Poses: idle, run, idle and run holding the stack in front, victory, lose, down, swim.
// Optional: a ring on the ground under the figure and a silhouette through whatever hides it.

#include <array>
#include <vector>

#include "engine/render/InstanceRenderer.h"
#include "engine/render/Mesh.h"

namespace engine {
class Animator;
}
class BackpackController;
class RagdollControl;
class RespawnController;

class CharacterFigure : public engine::InstanceRenderer {
public:
    enum Pose { Idle, Run, CarryIdle, CarryRun, Victory, Lose, Down, Swim, kPoseCount };
    static constexpr float kBlendTime = 0.12f;  // time constant of the pose blend, seconds

    // Authored, in order.
    engine::Ref<engine::Material> bodyMaterial;  // the team colour: body, arms, hat
    engine::Ref<engine::Material> skinMaterial;  // head and hands
    engine::Ref<engine::Material> legMaterial;
    engine::Ref<engine::Material> eyeMaterial;   // none: no eyes
    engine::PrimitiveType hatPrimitive = engine::PrimitiveType::None;
    engine::Vector3 hatPosition{0, 0.26f, 0};  // from the head's centre
    engine::Vector3 hatScale{0.3f, 0.12f, 0.3f};
    engine::Vector3 hatRotation;                // Euler angles, degrees
    bool hatMirrored = false;                   // a second hat mirrored across the face (horns)
    engine::Ref<engine::Material> ringMaterial;  // none: no ring on the ground
    float ringRadius = 0.62f;
    bool silhouette = false;  // shown through what stands in front of it
    float scale = 1.0f;       // size of the figure (the body's colliders are not changed by it)

    void Reflect(engine::FieldVisitor& v) override;
    void SubmitInstances(std::vector<engine::RenderInstance>& out) override;

    // The pose the figure is heading for, from the character's state.
    Pose TargetPose();
    // Moves the blend dt seconds towards the target pose.
    void Advance(float dt);
    // The parts in world space as they are now (what SubmitInstances adds).
    void BuildParts(std::vector<engine::RenderInstance>& out) const;
    float weight(Pose p) const { return weights_[p]; }
    // World positions of the two hands (carry pose tests).
    engine::Vector3 HandPosition(bool left) const;

protected:
    void Awake() override;

private:
    struct Joints {
        float bob = 0, lean = 0, tilt = 0, sink = 0;      // whole figure: up, forward lean, back tilt, down
        float legL = 0, legR = 0;                          // leg pitch
        float armLPitch = 0, armRPitch = 0, armLRoll = 0, armRRoll = 0;
        float nod = 0;
    };
    Joints JointsOf(Pose p, float phase) const;
    Joints Blended() const;
    engine::Matrix4x4 ArmMatrix(const Joints& j, bool left, engine::Matrix4x4* hand) const;
    engine::Matrix4x4 TorsoMatrix(const Joints& j) const;
    void Bind();

    engine::Ref<engine::Animator> animator_;
    engine::Ref<RagdollControl> ragdoll_;
    engine::Ref<RespawnController> respawn_;
    engine::Ref<BackpackController> backpack_;
    bool bound_ = false;
    std::array<float, kPoseCount> weights_{1, 0, 0, 0, 0, 0, 0, 0};
    float phase_ = 0, speed_ = 1;
    int64_t lastFrame_ = -1;
    double lastTime_ = 0;
};
