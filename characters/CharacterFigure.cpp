/*
 * Draws a character from primitive meshes posed by formulas, without a skeleton or clips. The
 * first submit of a frame picks a target pose from the respawn, ragdoll, animator and backpack
 * state, moves the pose weights towards it and runs one shared phase on; later submits in that
 * frame reuse the result. The joints of each pose are summed by weight, so a change of pose fades.
 * Arms and head hang from the torso matrix and the legs from the root, so a lean leaves the legs
 * alone.
 */
#include "characters/CharacterFigure.h"

#include <cmath>

#include "arena/BackpackController.h"
#include "characters/RagdollControl.h"
#include "characters/RespawnController.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

namespace {

// Figure proportions, in the figure's own space (feet at the origin, facing +z).
constexpr float kHip = 0.56f, kLegHalfGap = 0.11f;
const Vector3 kLegSize{0.17f, 0.54f, 0.2f};
const Vector3 kTorsoScale{0.46f, 0.28f, 0.32f};  // capsule: 0.56 tall
constexpr float kTorsoCentre = 0.3f, kShoulderY = 0.5f, kShoulderX = 0.31f;
const Vector3 kArmScale{0.13f, 0.22f, 0.13f};  // capsule: 0.44 long
// kArmLength has to stay equal to the length that kArmScale gives the capsule, or the hand no
// longer sits at the end of the arm.
constexpr float kArmLength = 0.44f, kHandSize = 0.15f;
constexpr float kHeadY = 0.78f, kHeadSize = 0.5f;
constexpr float kRingLift = 0.035f;

Matrix4x4 TRS(Vector3 p, Vector3 euler, Vector3 s) { return Matrix4x4::TRS(p, Quaternion::Euler(euler), s); }

// A flat ring on XZ, radius 1 outside and 0.78 inside, facing up.
const engine::Mesh* RingMesh() {
    static engine::Mesh* ring = [] {
        auto* m = new engine::Mesh();  // shared for the whole run, like the built-in primitives
        constexpr int kSegments = 40;
        // One pair more than there are segments: pair 40 lies on pair 0, so the last segment
        // closes the ring without wrapping its indices.
        for (int i = 0; i <= kSegments; ++i) {
            float a = 6.2831853f * static_cast<float>(i) / kSegments;
            float c = std::cos(a), s = std::sin(a);
            m->vertices.push_back({c, 0, s});
            m->vertices.push_back({c * 0.78f, 0, s * 0.78f});
            m->normals.push_back({0, 1, 0});
            m->normals.push_back({0, 1, 0});
        }
        std::vector<int32_t> tris;
        for (int i = 0; i < kSegments; ++i) {
            int a = i * 2;
            // Even indices are the outer edge, odd ones the inner. Segment 0 gives the triangles
            // 0, 1, 2 and 1, 3, 2; segment 39 ends at index 81, the last of the 82 vertices.
            tris.insert(tris.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
        }
        m->SetTriangles(std::move(tris));
        m->RecalculateBounds();
        return m;
    }();
    return ring;
}

}  // namespace

void CharacterFigure::Reflect(engine::FieldVisitor& v) {
    Renderer::Reflect(v);
    v.Field("bodyMaterial", bodyMaterial);
    v.Field("skinMaterial", skinMaterial);
    v.Field("legMaterial", legMaterial);
    v.Field("eyeMaterial", eyeMaterial);
    v.Field("hatPrimitive", hatPrimitive);
    v.Field("hatPosition", hatPosition);
    v.Field("hatScale", hatScale);
    v.Field("hatRotation", hatRotation);
    v.Field("hatMirrored", hatMirrored);
    v.Field("ringMaterial", ringMaterial);
    v.Field("ringRadius", ringRadius);
    v.Field("silhouette", silhouette);
    v.Field("scale", scale);
}

void CharacterFigure::Awake() {
    boundsExtents = {0.8f, 1.0f, 0.8f};
    Bind();
}

void CharacterFigure::Bind() {
    // Set before the lookups, so a component that is absent is not searched for again on every
    // pose. Each reference may stay null, and TargetPose tests for that.
    bound_ = true;
    animator_ = GetComponentInParent<engine::Animator>();
    ragdoll_ = GetComponentInParent<RagdollControl>();
    respawn_ = GetComponentInParent<RespawnController>();
    backpack_ = GetComponentInParent<BackpackController>();
}

CharacterFigure::Pose CharacterFigure::TargetPose() {
    if (!bound_) Bind();
    // The order of the tests is a priority. A fall into the water opens the ragdoll too, so
    // testing limp first could show a waiting swimmer flat on its back.
    if (RespawnController* r = respawn_.get(); r && r->IsInvoking("GetToPlatform")) return Swim;
    if (RagdollControl* r = ragdoll_.get(); r && r->limp()) return Down;
    int type = 0;
    // Reset on each call, so a figure whose animator is absent or lacks Speed moves at the normal
    // rate.
    speed_ = 1;
    if (engine::Animator* a = animator_.get()) {
        // Type is a float parameter; rounding reads 3.9999 as 4, where a plain cast would give 3.
        if (a->HasParameter("Type")) type = static_cast<int>(std::lround(a->GetFloat("Type")));
        // The lower limit of 0.3 keeps the legs moving slowly in a run pose even when Speed is 0.
        if (a->HasParameter("Speed")) speed_ = std::max(0.3f, a->GetFloat("Speed"));
    }
    // Holding bricks follows the stack itself, so the arms close round the first brick as it lands.
    if (BackpackController* b = backpack_.get(); b && (type == 0 || type == 1 || type == 4 || type == 5))
        type = (type == 1 || type == 5 ? 1 : 0) + (b->collectedObjects.empty() ? 0 : 4);
    // The stack has overruled the animator's carrying state by now: Type 5 with an empty backpack
    // has become 1, and Type 0 with one brick has become 4. Victory and Lose pass through
    // unchanged.
    switch (type) {
        case 1: return Run;
        case 2: return Victory;
        case 3: return Lose;
        case 4: return CarryIdle;
        case 5: return CarryRun;
        default: return Idle;
    }
}

void CharacterFigure::Advance(float dt) {
    Pose target = TargetPose();
    if (dt <= 0) return;
    // Exponential approach: every pose's weight heads for 1 (the target) or 0; they keep summing to 1.
    float k = 1.0f - std::exp(-dt / kBlendTime);
    // After one kBlendTime about 63% of the gap is closed, whatever the frame rate: a fresh target
    // goes from 0 to 0.63 while the old pose falls from 1 to 0.37.
    for (int p = 0; p < kPoseCount; ++p) weights_[p] += ((p == target ? 1.0f : 0.0f) - weights_[p]) * k;
    // Phase speeds in radians per second, indexed by Pose, so the table must follow the order of
    // that enum. An entry of 11 completes a swing in about 0.57 s.
    const float rates[kPoseCount] = {2.2f, 11.0f * speed_, 2.4f, 10.0f * speed_, 3.2f, 1.6f, 0.8f, 6.5f};
    float rate = 0;
    // The rates are mixed and drive a single phase, so the limbs change tempo gradually during a
    // blend and do not jump to another point of the cycle.
    for (int p = 0; p < kPoseCount; ++p) rate += weights_[p] * rates[p];
    // Wrapping keeps the float precise over a long run. The limit must be a whole number of turns,
    // since only then do the sines continue without a jump.
    phase_ = std::fmod(phase_ + rate * dt, 6.2831853f * 64.0f);
}

CharacterFigure::Joints CharacterFigure::JointsOf(Pose p, float phase) const {
    Joints j;
    float s = std::sin(phase);
    switch (p) {
        case Idle:
            j.bob = 0.012f * s;
            j.armLRoll = -6.0f, j.armRRoll = 6.0f;
            j.armLPitch = j.armRPitch = 3.0f * s;
            break;
        case Run:
            // Angles are in degrees. Opposite signs of one sine make the gait: at s = 1 the left
            // leg and the right arm have positive pitch, the other two negative.
            j.legL = 38.0f * s, j.legR = -38.0f * s;
            j.armLPitch = -45.0f * s, j.armRPitch = 45.0f * s;
            j.armLRoll = -8.0f, j.armRRoll = 8.0f;
            j.lean = 12.0f;
            // The absolute value gives two rises per cycle, one for each stride.
            j.bob = 0.07f * std::fabs(s);
            break;
        case CarryIdle:  // arms forward round the stack, leaning back a little against the load
            j.armLPitch = j.armRPitch = -62.0f + 2.0f * s;
            j.armLRoll = 8.0f, j.armRRoll = -8.0f;
            j.lean = -4.0f;
            j.bob = 0.01f * s;
            break;
        case CarryRun:
            j.legL = 32.0f * s, j.legR = -32.0f * s;
            j.armLPitch = j.armRPitch = -62.0f + 4.0f * s;
            j.armLRoll = 8.0f, j.armRRoll = -8.0f;
            j.lean = 4.0f;
            j.bob = 0.05f * std::fabs(s);
            break;
        case Victory: {
            // The absolute sine of the doubled phase peaks four times per cycle, so the figure
            // hops four times while the arms wave once.
            float hop = std::fabs(std::sin(phase * 2.0f));
            j.bob = 0.28f * hop;
            j.armLRoll = -150.0f - 12.0f * s, j.armRRoll = 150.0f + 12.0f * s;
            j.legL = -10.0f * hop, j.legR = 10.0f * hop;
            break;
        }
        case Lose:
            j.lean = 22.0f, j.nod = 28.0f, j.sink = 0.04f;
            j.armLPitch = j.armRPitch = -8.0f;
            j.armLRoll = -3.0f, j.armRRoll = 3.0f;
            break;
        case Down:  // flat on its back, arms thrown out
            j.tilt = 88.0f;
            j.armLRoll = -75.0f, j.armRRoll = 75.0f;
            j.armLPitch = j.armRPitch = -10.0f;
            j.legL = -10.0f, j.legR = 6.0f;
            j.nod = -12.0f;
            break;
        case Swim:  // head above the water line, paddling
            j.sink = 0.62f + 0.04f * s;
            j.lean = 35.0f;
            j.armLPitch = -95.0f + 35.0f * s, j.armRPitch = -95.0f - 35.0f * s;
            j.armLRoll = -18.0f, j.armRRoll = 18.0f;
            j.legL = 25.0f * s, j.legR = -25.0f * s;
            j.nod = -25.0f;
            break;
        default:
            break;
    }
    return j;
}

CharacterFigure::Joints CharacterFigure::Blended() const {
    Joints out;
    for (int p = 0; p < kPoseCount; ++p) {
        float w = weights_[p];
        // An exponential fade leaves tiny remainders. Below this limit even the 88 degree tilt of
        // Down would add less than 0.01 degree, so the pose is not worth computing.
        if (w < 1e-4f) continue;
        Joints j = JointsOf(static_cast<Pose>(p), phase_);
        // A plain weighted sum: half Run and half CarryRun leans 0.5 * 12 + 0.5 * 4 = 8 degrees.
        out.bob += w * j.bob, out.lean += w * j.lean, out.tilt += w * j.tilt, out.sink += w * j.sink;
        out.legL += w * j.legL, out.legR += w * j.legR;
        out.armLPitch += w * j.armLPitch, out.armRPitch += w * j.armRPitch;
        out.armLRoll += w * j.armLRoll, out.armRRoll += w * j.armRRoll;
        out.nod += w * j.nod;
    }
    return out;
}

Matrix4x4 CharacterFigure::TorsoMatrix(const Joints& j) const {
    // Falling on its back turns the whole figure about its heels and lifts it by the body's depth.
    float tilt = j.tilt * 0.017453293f;
    // The factors act on a point from right to left: tilt, lift, figure scale, then the transform.
    // The lift lies inside the scale, so bob and sink grow with the figure. BuildParts repeats
    // this product for the legs; change both together, or legs and torso come apart.
    Matrix4x4 root = transform().localToWorldMatrix() * Matrix4x4::TRS(Vector3::zero(), Quaternion::identity(), Vector3::one() * scale) *
                     TRS({0, j.bob - j.sink + 0.17f * std::sin(tilt), 0}, {-j.tilt, 0, 0}, Vector3::one());
    // The hip is the pivot of the lean, and whatever is placed with this matrix measures its
    // height from the hip.
    return root * TRS({0, kHip, 0}, {j.lean, 0, 0}, Vector3::one());
}

Matrix4x4 CharacterFigure::ArmMatrix(const Joints& j, bool left, Matrix4x4* hand) const {
    // The shoulder matrix carries no size of its own, so hand and arm can each apply theirs
    // without distorting the other.
    Matrix4x4 shoulder = TorsoMatrix(j) * TRS({left ? -kShoulderX : kShoulderX, kShoulderY, 0},
                                              {left ? j.armLPitch : j.armRPitch, 0, left ? j.armLRoll : j.armRRoll},
                                              Vector3::one());
    // The hand's centre lies 0.44 + 0.03 = 0.47 below the shoulder, a little past the end of the
    // arm.
    if (hand) *hand = shoulder * TRS({0, -kArmLength - kHandSize * 0.2f, 0}, {}, Vector3::one() * kHandSize);
    // Moving the capsule down by half its length puts its upper end on the shoulder, so the pitch
    // swings the arm from there and not about its middle.
    return shoulder * TRS({0, -kArmLength * 0.5f, 0}, {}, kArmScale);
}

Vector3 CharacterFigure::HandPosition(bool left) const {
    Matrix4x4 hand;
    // Uses the weights and phase of the last Advance with the transform of this moment, so before
    // the frame's first submit the pose is still the previous one.
    ArmMatrix(Blended(), left, &hand);
    return hand.MultiplyPoint3x4(Vector3::zero());
}

void CharacterFigure::BuildParts(std::vector<engine::RenderInstance>& out) const {
    using engine::PrimitiveType;
    const engine::Mesh* cube = engine::Mesh::GetPrimitive(PrimitiveType::Cube);
    const engine::Mesh* sphere = engine::Mesh::GetPrimitive(PrimitiveType::Sphere);
    const engine::Mesh* capsule = engine::Mesh::GetPrimitive(PrimitiveType::Capsule);
    const uint32_t flags = silhouette ? engine::kInstanceSilhouette : 0u;
    auto add = [&](const engine::Mesh* mesh, const Matrix4x4& m, const engine::Material* mat) {
        engine::RenderInstance& r = out.emplace_back();
        r.mesh = mesh;
        r.model = m;
        r.material = mat;
        r.flags = flags;
    };
    const engine::Material* body = bodyMaterial.get();
    // Without a skin or leg material those parts take the body's; without an eye or ring material
    // those parts are left out.
    const engine::Material* skin = skinMaterial.get() ? skinMaterial.get() : body;
    const engine::Material* legs = legMaterial.get() ? legMaterial.get() : body;

    Joints j = Blended();
    float tilt = j.tilt * 0.017453293f;
    Matrix4x4 root = transform().localToWorldMatrix() * Matrix4x4::TRS(Vector3::zero(), Quaternion::identity(), Vector3::one() * scale) *
                     TRS({0, j.bob - j.sink + 0.17f * std::sin(tilt), 0}, {-j.tilt, 0, 0}, Vector3::one());
    for (int side = 0; side < 2; ++side) {
        float x = side == 0 ? -kLegHalfGap : kLegHalfGap;
        // The leg turns about the hip and is then shifted down by half its length. Standing
        // straight, its sole ends at 0.56 - 0.54 = 0.02 above the feet origin.
        add(cube, root * TRS({x, kHip, 0}, {side == 0 ? j.legL : j.legR, 0, 0}, Vector3::one()) *
                      TRS({0, -kLegSize.y * 0.5f, 0}, {}, kLegSize),
            legs);
    }
    Matrix4x4 torso = TorsoMatrix(j);
    add(capsule, torso * TRS({0, kTorsoCentre, 0}, {}, kTorsoScale), body);
    for (int side = 0; side < 2; ++side) {
        Matrix4x4 hand;
        add(capsule, ArmMatrix(j, side == 0, &hand), body);
        add(sphere, hand, skin);
    }
    // The head frame has no size either: nod turns sphere, eyes and hat together, while their
    // offsets and sizes stay independent of kHeadSize.
    Matrix4x4 head = torso * TRS({0, kHeadY, 0.02f}, {j.nod, 0, 0}, Vector3::one());
    add(sphere, head * TRS({}, {}, Vector3::one() * kHeadSize), skin);
    if (const engine::Material* eyes = eyeMaterial.get()) {
        add(sphere, head * TRS({-0.1f, 0.03f, 0.215f}, {}, {0.08f, 0.1f, 0.05f}), eyes);
        add(sphere, head * TRS({0.1f, 0.03f, 0.215f}, {}, {0.08f, 0.1f, 0.05f}), eyes);
    }
    if (const engine::Mesh* hat = engine::Mesh::GetPrimitive(hatPrimitive)) {
        add(hat, head * TRS(hatPosition, hatRotation, hatScale), body);
        // The twin is reflected across the figure's middle plane, which negates x and the y and z
        // angles: a piece at x 0.15 rolled by 20 degrees gets a partner at -0.15 rolled by -20.
        if (hatMirrored)
            add(hat, head * TRS({-hatPosition.x, hatPosition.y, hatPosition.z},
                                {hatRotation.x, -hatRotation.y, -hatRotation.z}, hatScale),
                body);
    }

    // The ring stays flat on the ground under the feet whatever the pose; not while swimming.
    if (const engine::Material* ring = ringMaterial.get(); ring && weights_[Swim] < 0.5f) {
        // Only the position is taken over. The mesh has an outer radius of 1, so ringRadius is a
        // world length that neither the transform's scale nor the figure's own changes.
        Vector3 feet = transform().position();
        engine::RenderInstance& r = out.emplace_back();
        r.mesh = RingMesh();
        r.model = Matrix4x4::TRS({feet.x, feet.y + kRingLift, feet.z}, Quaternion::identity(),
                                 {ringRadius, 1, ringRadius});
        r.material = ring;
        r.flags = engine::kInstanceNoShadow;
    }
}

void CharacterFigure::SubmitInstances(std::vector<engine::RenderInstance>& out) {
    // Called once per camera; the pose moves once per frame, on game time (a pause freezes it).
    const engine::TimeState& t = engine::Time::State();
    if (t.frameCount != lastFrame_) {
        // A negative lastFrame_ means nothing was submitted before, so lastTime_ holds no usable
        // time yet.
        float dt = lastFrame_ < 0 ? 0.0f : static_cast<float>(t.time - lastTime_);
        // After 3 s without a submit the pose moves on by only 0.1 s, and a clock that went back
        // counts as 0.
        Advance(std::min(std::max(dt, 0.0f), 0.1f));
        lastFrame_ = t.frameCount;
        lastTime_ = t.time;
    }
    BuildParts(out);
}
