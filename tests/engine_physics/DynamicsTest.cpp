/*
 * Checks how bodies and character controllers move in the fixed-step simulation: pushes,
 * explosions, frozen axes, sleep, scaled and child colliders, and walking against walls and steps.
 * Each test builds its objects through the fixture, changes them by code, advances time and
 * compares positions, velocities or ray hits with values worked out by hand. Changes reach the
 * simulation only when it steps, so the tests step before reading a result. Body tests count fixed
 * steps of 0.02 s, while tests of characters run ordinary frames.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "support/OwnedWorld.h"

using namespace engine;

namespace test {
namespace {

// Gravity and angular drag are off so that a speed read after a step comes from the test's own
// push. Tests that need weight turn gravity on again afterwards.
Rigidbody* FreeBall(PhysicsTest& t, SceneObject* o, Vector3 pos, float mass = 2.0f) {
    o->transform().SetPosition(pos);
    o->AddComponent<SphereCollider>();
    auto* rb = o->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0);
    (void)t;
    return rb;
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsExpected) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one step for a push of 10 on a body of mass 2
    };
    // Force and Impulse divide by the mass, Force and Acceleration multiply by the 0.02 s step. A
    // push of 10 on mass 2 therefore gives 0.1, 0.2, 5 and 10 in this order.
    const Case cases[] = {
        {ForceMode::Force, 10.0f / 2.0f * 0.02f},
        {ForceMode::Acceleration, 10.0f * 0.02f},
        {ForceMode::Impulse, 10.0f / 2.0f},
        {ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        auto* rb = FreeBall(*this, Make("Ball"), {0, 0, 0});
        rb->AddForce({10, 0, 0}, c.mode);
        EXPECT_EQ(rb->velocity(), Vector3::zero()) << "applied at the next step, not at once";
        Steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        Steps(1);  // forces last one step
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        // The next case puts its ball at the same origin, so this one must go first or the two
        // would collide and spoil the velocity.
        world.DestroyImmediate(&rb->sceneObject());
    }
}

TEST_F(PhysicsTest, ExplosionPushesAwayWithLinearFallOff) {
    struct Case {
        Vector3 offset;  // body position relative to the centre
        float upwards;
        float expectedSpeed;
        Vector3 expectedDir;
    };
    const float force = 500, radius = 10;
    // Speed falls linearly with distance: 2 of 10 units away leaves 500 * 0.8 = 400. In the last
    // case the fall-off still uses the true distance of 3, giving 350, while the direction is
    // taken as if the blast sat 3 units lower, so (3, 3, 0) normalized.
    const Case cases[] = {
        {{2, 0, 0}, 0, force * (1 - 0.2f), {1, 0, 0}},
        {{0, 0, -5}, 0, force * 0.5f, {0, 0, -1}},
        {{0, 9, 0}, 0, force * (1 - 0.9f), {0, 1, 0}},
        {{10.5f, 0, 0}, 0, 0, {0, 0, 0}},                             // outside the radius: nothing
        {{3, 0, 0}, 3, force * 0.7f, Vector3{1, 1, 0}.normalized()},  // the modifier lifts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.offset));
        Vector3 centre{1, 2, 3};
        auto* rb = FreeBall(*this, Make("Brick"), centre + c.offset, 1.0f);
        rb->AddExplosionForce(force, centre, radius, c.upwards, ForceMode::VelocityChange);
        Steps(1);
        Vector3 v = rb->velocity();
        EXPECT_NEAR(v.magnitude(), c.expectedSpeed, 1e-2f);
        // A body outside the radius has no speed and so no direction to compare.
        if (c.expectedSpeed > 0) {
            EXPECT_NEAR(Vector3::Dot(v.normalized(), c.expectedDir), 1.0f, 1e-4f);
        }
        world.DestroyImmediate(&rb->sceneObject());
    }
    // The default mode is a force over one step.
    auto* rb = FreeBall(*this, Make("Brick"), {5, 0, 0}, 2.0f);
    rb->AddExplosionForce(500, {0, 0, 0}, 10);
    Steps(1);
    // Half the radius away leaves 250; divided by mass 2 and applied for 0.02 s that is 2.5.
    EXPECT_NEAR(rb->velocity().x, 500 * 0.5f / 2.0f * 0.02f, 1e-3f);
}

TEST_F(PhysicsTest, FreezeConstraintsHoldTheirAxes) {
    auto* rb = FreeBall(*this, Make("Ball"), {0, 5, 0});
    rb->SetUseGravity(true);
    rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezePositionX);
    rb->AddForce({10, 10, 10}, ForceMode::VelocityChange);
    rb->AddTorque({0, 0, 5}, ForceMode::VelocityChange);
    Steps(25);
    Vector3 p = rb->transform().position();
    EXPECT_NEAR(p.y, 5.0f, 1e-4f) << "no gravity and no push on a frozen axis";
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    // Only z is free: 10 units per second over 25 steps of 0.02 s is 5 units.
    EXPECT_NEAR(p.z, 5.0f, 0.05f);
    EXPECT_GT(rb->angularVelocity().magnitude(), 1.0f);

    // The new set replaces the old one instead of adding to it, which is why the body may fall at
    // the end of the test.
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation);
    // Spin left from the earlier torque is cleared, so the rotation check below concerns only the
    // new torque.
    rb->SetAngularVelocity(Vector3::zero());
    Quaternion before = rb->transform().rotation();
    rb->AddTorque({3, 3, 3}, ForceMode::Impulse);
    rb->AddForce({0, 0, 0});
    Steps(10);
    EXPECT_LT(Quaternion::Angle(before, rb->transform().rotation()), 1e-3f);
    EXPECT_LT(rb->transform().position().y, 5.0f) << "position unfrozen: it falls";
}

TEST_F(PhysicsTest, KinematicBodiesIgnoreForcesAndFollowMovePosition) {
    auto* rb = FreeBall(*this, Make("Lift"), {0, 0, 0});
    rb->SetIsKinematic(true);
    rb->SetUseGravity(true);
    rb->AddForce({100, 0, 0}, ForceMode::Impulse);
    Steps(5);
    EXPECT_EQ(rb->transform().position(), Vector3::zero());
    // The target is taken up by the next step, and the body arrives there in that single step.
    rb->MovePosition({0, 1, 0});
    Steps(1);
    EXPECT_NEAR(rb->transform().position().y, 1.0f, 1e-5f);
}

TEST_F(PhysicsTest, SleepAndWake) {
    auto* rb = FreeBall(*this, Make("Ball"), {0, 0, 0});
    Steps(1);
    rb->SetVelocity({1, 0, 0});
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    Steps(3);
    EXPECT_EQ(rb->transform().position(), Vector3::zero());
    rb->WakeUp();
    // The velocity is set again after waking, so the test does not rely on sleep preserving it.
    // Three steps at 1 unit per second cover 0.06, just over the 0.05 asked for.
    rb->SetVelocity({1, 0, 0});
    Steps(3);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_GT(rb->transform().position().x, 0.05f);
}

// Characters are moved by their transform; a solid step box must push them back out.
TEST_F(PhysicsTest, CharacterMovedByTransformIntoSolidBoxEndsOutside) {
    auto* box = Box("Step", {0, 1, 0}, {2, 2, 2});
    auto* player = Make("Player");
    player->transform().SetPosition({-3, 1, 0});
    auto* cap = player->AddComponent<CapsuleCollider>();
    cap->SetRadius(0.5f);
    cap->SetHeight(2);
    auto* rb = player->AddComponent<Rigidbody>();
    // With y frozen the box cannot lift the player over its edge; the only way out is sideways.
    rb->SetConstraints(RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionY);
    // Run into the box at 5 units per second for a second, as the steering code does each frame.
    for (int i = 0; i < 60; ++i) {
        player->transform().Translate({5.0f / 60.0f, 0, 0}, Transform::Space::World);
        Frames(1);
    }
    // Idle frames give the solver time to push out whatever overlap the last translation left.
    for (int i = 0; i < 20; ++i) Frames(1);
    Vector3 c = player->transform().position();
    Vector3 nearest = box->ClosestPoint(c);
    EXPECT_GE(Vector3::Distance(c, nearest), 0.5f - 0.05f) << "still inside, at " << ToString(c);
    // The box's near face is at x = -1 and the radius is 0.5, so the centre belongs near -1.5.
    // Unhindered, the run would have ended at x = 2, beyond the box.
    EXPECT_LT(c.x, -1.4f);
    EXPECT_NEAR(c.y, 1.0f, 1e-4f);
}

TEST_F(PhysicsTest, ScaledColliderFollowsScale) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* box = Box("Crate", {0, 3, 0}, {1, 1, 1});
    box->transform().SetLocalScale({2, 2, 2});
    Body(box);
    Steps(80);
    EXPECT_NEAR(box->transform().position().y, 1.0f, 0.05f);
    // The crate's centre is at 1 and its half height becomes 2, so it suddenly reaches 1 unit
    // below the floor's surface and has to be pushed up to 2.
    box->transform().SetLocalScale({4, 4, 4});
    Steps(80);
    EXPECT_NEAR(box->transform().position().y, 2.0f, 0.05f);
}

// A pooled brick: a kinematic body whose solid sits on a child, put away at scale zero and grown
// back by code. Its bounds follow the size, so rays and falling bodies meet the whole box.
TEST_F(PhysicsTest, ChildColliderOfABodyGrowsBackFromZeroScale) {
    auto* brick = Make("Brick");
    brick->transform().SetPosition({0, 0.5f, 0});
    brick->transform().SetLocalScale(Vector3::zero());
    Body(brick->AddComponent<BoxCollider>(), false)->SetIsKinematic(true);
    // The brick's own collider is a trigger and the rays ignore triggers, so a hit can only come
    // from the child.
    brick->GetComponent<BoxCollider>()->SetIsTrigger(true);
    // The solid takes the physics record of a static box that went before it (records are pooled).
    engine::DestroyImmediate(&Box("Gone", {9, 0, 9}, {1, 1, 1})->sceneObject());
    auto* solid = SceneObject::Create("Solid", &brick->transform());
    solid->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
    Steps(2);
    // The ray comes down near a corner of the 2 by 2 solid, where bounds left too small after
    // growing would miss it.
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0.8f, 5, 0.8f}, Vector3::down(), hit, 10, Physics::AllLayers,
                                  QueryTriggerInteraction::Ignore));

    brick->transform().SetLocalScale(Vector3::one());
    Steps(1);
    ASSERT_TRUE(Physics::Raycast({0.8f, 5, 0.8f}, Vector3::down(), hit, 10, Physics::AllLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->sceneObject().name, "Solid");
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);

    auto* crate = Box("Crate", {0.8f, 2.5f, 0.8f}, {0.4f, 0.4f, 0.4f});
    Body(crate);
    Steps(80);
    // The solid's top is at 1.0 and the crate's half height is 0.2.
    EXPECT_NEAR(crate->transform().position().y, 1.2f, 0.05f);
}

// The one collider of a body sits on a child: turning or moving the child relative to the body
// is taken in at the next step (the body's shape is rebuilt around it).
TEST_F(PhysicsTest, BodysOnlyChildColliderFollowsTheChildsTurnAndPlace) {
    auto* cart = Make("Cart");
    Body(cart->AddComponent<BoxCollider>(), false)->SetIsKinematic(true);
    cart->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* beam = SceneObject::Create("Beam", &cart->transform());
    beam->AddComponent<BoxCollider>()->SetSize({4, 0.2f, 0.2f});
    // Looks straight down from 5 units above the point and counts only a hit on the beam.
    auto hits = [](Vector3 at) {
        RaycastHit hit;
        return Physics::Raycast(at + Vector3{0, 5, 0}, Vector3::down(), hit, 10, Physics::AllLayers,
                                QueryTriggerInteraction::Ignore) &&
               hit.collider->sceneObject().name == "Beam";
    };
    Steps(1);
    // The beam reaches 2 units either way along x and just 0.1 along z; a quarter turn about y
    // swaps which of the two points lies under the ray.
    EXPECT_TRUE(hits({1.5f, 0, 0}));
    EXPECT_FALSE(hits({0, 0, 1.5f}));
    beam->transform().SetLocalEulerAngles({0, 90, 0});
    Steps(1);
    EXPECT_FALSE(hits({1.5f, 0, 0}));
    EXPECT_TRUE(hits({0, 0, 1.5f}));
    beam->transform().SetLocalEulerAngles({0, 0, 0});
    beam->transform().SetLocalPosition({0, 0, 3});
    Steps(1);
    EXPECT_FALSE(hits({1.5f, 0, 0}));
    EXPECT_TRUE(hits({1.5f, 0, 3}));
    // Moving the body carries the child along.
    cart->transform().SetPosition({10, 0, 0});
    Steps(1);
    // The beam now spans x from 8 to 12 at z = 3.
    EXPECT_TRUE(hits({11.5f, 0, 3}));
    EXPECT_FALSE(hits({1.5f, 0, 3}));
}

// Stands a controller of height 2 just above a ground whose surface is y = 0, so its centre rests
// at about y = 1.
class CharacterMoverTest : public PhysicsTest {
protected:
    CharacterController* cc = nullptr;
    void SetUp() override {
        Box("Ground", {0, -0.5f, 0}, {40, 1, 40});
        auto* o = Make("Hero");
        o->transform().SetPosition({0, 1.01f, 0});
        cc = o->AddComponent<CharacterController>();
        cc->SetRadius(0.5f);
        cc->SetHeight(2);
    }
    // Makes one move per frame, since a move covers only that frame's share of the speed. Sixty
    // frames amount to one second.
    void SimpleMoveFor(Vector3 speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            cc->SimpleMove(speed);
            Frames(1);
        }
    }
};

TEST_F(CharacterMoverTest, FallsToTheGroundAndStands) {
    cc->transform().SetPosition({0, 4, 0});
    // The requested speed is zero, so the fall comes from SimpleMove itself.
    SimpleMoveFor(Vector3::zero(), 90);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->transform().position().y, 1.0f, 0.02f);
}

TEST_F(CharacterMoverTest, SlidesAlongAWallAndReportsVelocity) {
    Box("Wall", {2, 1, 0}, {1, 4, 10});
    SimpleMoveFor(Vector3::zero(), 5);
    // Push diagonally into the wall: x is stopped, z carries on.
    SimpleMoveFor({3, 0, 3}, 60);
    Vector3 p = cc->transform().position();
    // The wall's face is at x = 1.5, and the radius keeps the centre 0.5 short of it.
    EXPECT_LE(p.x, 1.5f - 0.5f + 0.01f);
    EXPECT_GT(p.z, 2.5f);
    EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
    // The reported velocity is what was achieved, not what was asked for: the blocked x part reads
    // about zero.
    EXPECT_NEAR(cc->velocity().z, 3.0f, 0.1f);
    EXPECT_NEAR(cc->velocity().x, 0.0f, 0.1f);
}

TEST_F(CharacterMoverTest, ClimbsLowStepsOnly) {
    Box("Kerb", {4, 0.1f, 0}, {4, 0.2f, 2});  // lower than the step offset
    Box("Wall", {2, 0.5f, 4}, {1, 1.0f, 2});  // higher, further along z
    SimpleMoveFor(Vector3::zero(), 5);
    SimpleMoveFor({3, 0, 0}, 60);
    EXPECT_NEAR(cc->transform().position().x, 3.0f, 0.05f);
    // The kerb starts at x = 2 and is 0.2 high, so at x = 3 the hero stands on it, 0.2 above the
    // usual 1.0.
    EXPECT_NEAR(cc->transform().position().y, 1.2f, 0.03f);

    cc->transform().SetPosition({0, 1.01f, 4});
    SimpleMoveFor(Vector3::zero(), 5);
    SimpleMoveFor({2, 0, 0}, 60);
    // Without the wall, 2 units per second would have carried the hero to x = 2.
    EXPECT_LT(cc->transform().position().x, 1.0f);
}

TEST_F(CharacterMoverTest, MovingControllerEntersTriggers) {
    auto* zone = Box("Coin", {3, 1, 0}, {1, 1, 1}, true);
    auto* rec = Record(zone);
    SimpleMoveFor({3, 0, 0}, 60);
    // The walk ends at x = 3, inside the coin, so there is one enter; a disabled controller then
    // refuses to move by throwing.
    EXPECT_EQ(rec->Count("TriggerEnter Hero"), 1);
    EXPECT_THROW(
        {
            cc->SetEnabled(false);
            cc->Move({1, 0, 0});
        },
        std::logic_error);
}

}  // namespace
}  // namespace test
