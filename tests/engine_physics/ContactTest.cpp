#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "support/OwnedWorld.h"

using namespace engine;

namespace test {
namespace {

// A box resting on a floor: begin once, continue once per step, end once when lifted away.
TEST_F(PhysicsTest, CollisionBeginsContinuesEveryStepAndEnds) {
    auto* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* box = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    Body(box);
    auto* onBox = Record(box);
    auto* onFloor = Record(floor);
    Steps(10);
    ASSERT_FALSE(onBox->log.empty());
    EXPECT_EQ(onBox->log.front().rfind("CollisionEnter Floor", 0), 0u) << onBox->log.front();
    EXPECT_EQ(onBox->Count("CollisionEnter"), 1);
    // Every step after the first touch continues, exactly once.
    std::vector<long> stays;
    for (auto& l : onBox->log)
        if (l.rfind("CollisionStay", 0) == 0) stays.push_back(std::stol(l.substr(l.find('@') + 1)));
    ASSERT_GE(stays.size(), 8u);
    for (size_t i = 1; i < stays.size(); ++i) EXPECT_EQ(stays[i], stays[i - 1] + 1);
    // The floor hears the same story about the crate.
    EXPECT_EQ(onFloor->Count("CollisionEnter Crate"), 1);
    EXPECT_EQ(onFloor->Count("CollisionStay Crate"), onBox->Count("CollisionStay"));

    box->transform().SetPosition({0, 5, 0});
    Steps(1);
    EXPECT_EQ(onBox->Count("CollisionExit Floor"), 1);
    EXPECT_EQ(onFloor->Count("CollisionExit Crate"), 1);
    EXPECT_EQ(onBox->log.back().rfind("CollisionExit", 0), 0u);
    Steps(3);
    EXPECT_EQ(onBox->Count("CollisionExit"), 1);
    EXPECT_EQ(physics().touchingPairCount(), 0);
}

TEST_F(PhysicsTest, CollisionRecordDescribesTheOtherSide) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* ball = Make("Ball");
    ball->transform().SetPosition({0, 2, 0});
    ball->AddComponent<SphereCollider>();
    auto* rb = ball->AddComponent<Rigidbody>();
    auto* rec = Record(rb);
    Steps(60);
    ASSERT_EQ(rec->collisions.size(), 1u);
    const Collision& c = rec->collisions[0];
    EXPECT_EQ(c.gameObject->name, "Floor");
    EXPECT_FALSE(c.rigidbody);
    ASSERT_GT(c.contactCount(), 0);
    EXPECT_NEAR(c.GetContact(0).normal.y, 1.0f, 1e-3f);  // from the floor towards the ball
    EXPECT_NEAR(c.GetContact(0).point.y, 0.0f, 0.05f);
    EXPECT_GT(c.relativeVelocity.y, 0.1f);  // the floor comes up at the falling ball
    EXPECT_THROW(c.GetContact(c.contactCount()), std::out_of_range);
}

// A kinematic mover carried through a trigger volume by its transform.
TEST_F(PhysicsTest, TriggerEnterStayExitForKinematicMover) {
    auto* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* mover = Box("Mover", {-5, 0, 0}, {0.5f, 0.5f, 0.5f});
    Body(mover)->SetIsKinematic(true);
    auto* onMover = Record(mover);
    auto* onZone = Record(zone);
    Steps(2);
    EXPECT_TRUE(onMover->log.empty());
    mover->transform().SetPosition({0, 0, 0});
    Steps(4);
    EXPECT_EQ(onMover->Count("TriggerEnter Zone"), 1);
    EXPECT_EQ(onMover->Count("TriggerStay Zone"), 3);
    EXPECT_EQ(onZone->Count("TriggerEnter Mover"), 1);
    EXPECT_EQ(onZone->Count("TriggerStay Mover"), 3);
    EXPECT_EQ(onMover->Count("Collision"), 0);  // triggers never collide
    mover->transform().SetPosition({5, 0, 0});
    Steps(2);
    EXPECT_EQ(onMover->Count("TriggerExit Zone"), 1);
    EXPECT_EQ(onZone->Count("TriggerExit Mover"), 1);
}

TEST_F(PhysicsTest, StaticTriggerAndStaticColliderDoNotTouch) {
    auto* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    Box("Wall", {0, 0, 0}, {1, 1, 1});
    auto* rec = Record(zone);
    Steps(3);
    EXPECT_TRUE(rec->log.empty());
}

// Colliders on child objects: the child's behaviours and the body's behaviours both hear it.
TEST_F(PhysicsTest, ChildColliderReportsToItsObjectAndToTheBody) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* root = Make("Cart");
    root->transform().SetPosition({0, 1.0f, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    auto* wheel = SceneObject::Create("Wheel", &root->transform());
    wheel->transform().SetLocalPosition({0, -0.5f, 0});
    auto* wc = wheel->AddComponent<SphereCollider>();
    wc->SetRadius(0.25f);
    auto* sensor = SceneObject::Create("Sensor", &root->transform());
    auto* sc = sensor->AddComponent<BoxCollider>();
    sc->SetIsTrigger(true);
    sc->SetSize({3, 3, 3});
    auto* onRoot = Record(rb);
    auto* onWheel = Record(wc);
    Steps(40);
    EXPECT_EQ(wc->attachedRigidbody(), rb);
    EXPECT_EQ(sc->attachedRigidbody(), rb);
    EXPECT_EQ(onWheel->Count("CollisionEnter Floor"), 1);
    EXPECT_EQ(onRoot->Count("CollisionEnter Floor"), 1);
    EXPECT_EQ(onRoot->Count("TriggerEnter Floor"), 1);  // the sensor rides on the body
    EXPECT_EQ(onWheel->Count("Trigger"), 0);
    // The wheel holds the cart up: its bottom rests on the floor.
    EXPECT_NEAR(root->transform().position().y, 0.75f, 0.05f);
}

TEST_F(PhysicsTest, IgnoredPairNeverTouchesAndUnignoringRestoresIt) {
    auto* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* box = Box("Crate", {0, 2, 0}, {1, 1, 1});
    Body(box);
    auto* rec = Record(box);
    Physics::IgnoreCollision(*box, *floor);
    EXPECT_TRUE(Physics::GetIgnoreCollision(*floor, *box));
    Steps(40);
    EXPECT_TRUE(rec->log.empty());
    EXPECT_LT(box->transform().position().y, -1.0f);  // fell through

    box->transform().SetPosition({0, 2, 0});
    Physics::IgnoreCollision(*box, *floor, false);
    EXPECT_FALSE(Physics::GetIgnoreCollision(*box, *floor));
    box->attachedRigidbody()->SetVelocity(Vector3::zero());
    Steps(60);
    EXPECT_EQ(rec->Count("CollisionEnter Floor"), 1);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);

    // Ignoring a pair that touches now ends it at the next step, and it stays ended.
    Physics::IgnoreCollision(*floor, *box, true);
    Steps(1);
    EXPECT_EQ(rec->Count("CollisionExit Floor"), 1);
    int before = static_cast<int>(rec->log.size());
    Steps(5);
    EXPECT_EQ(static_cast<int>(rec->log.size()), before);
}

// The collider of a body whose proxy lived before as a static collider (made before its body, or
// recycled from a destroyed object): an ignore set while it rests on the floor must let it fall,
// not merely stop reporting the contact.
TEST_F(PhysicsTest, IgnoringARestingPairLetsGoWhateverTheProxyWasBefore) {
    auto* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    world.DestroyImmediate(&Box("Gone", {5, 5, 5}, {1, 1, 1})->sceneObject());
    Steps(1);
    for (int order = 0; order < 2; ++order) {
        SceneObject* o = Make(order == 0 ? "ColliderFirst" : "BodyFirst");
        o->transform().SetPosition({order * 3.0f, 0.5f, 0});
        BoxCollider* c = nullptr;
        if (order == 0) {
            c = o->AddComponent<BoxCollider>();
            o->AddComponent<Rigidbody>();
        } else {
            o->AddComponent<Rigidbody>();
            c = o->AddComponent<BoxCollider>();
        }
        Steps(30);
        ASSERT_NEAR(o->transform().position().y, 0.5f, 0.05f) << o->name << " does not rest on the floor";
        Physics::IgnoreCollision(*c, *floor, true);
        Steps(30);
        EXPECT_LT(o->transform().position().y, -0.5f) << o->name << " is still held up by the floor";
    }
}

TEST_F(PhysicsTest, IgnoringAChildColliderOfACompoundBody) {
    auto* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* root = Make("Cart");
    root->transform().SetPosition({0, 2, 0});
    auto* rb = root->AddComponent<Rigidbody>();
    auto* a = SceneObject::Create("A", &root->transform())->AddComponent<BoxCollider>();
    auto* b = SceneObject::Create("B", &root->transform())->AddComponent<BoxCollider>();
    a->transform().SetLocalPosition({-1, 0, 0});
    b->transform().SetLocalPosition({1, 0, 0});
    Physics::IgnoreCollision(*a, *floor);
    Physics::IgnoreCollision(*b, *floor);
    auto* rec = Record(rb);
    Steps(40);
    EXPECT_TRUE(rec->log.empty());
    EXPECT_LT(root->transform().position().y, 0.0f);
}

TEST_F(PhysicsTest, LayerMatrixStopsContacts) {
    auto* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    floor->sceneObject().layer = 8;
    auto* box = Box("Crate", {0, 1, 0}, {1, 1, 1});
    box->sceneObject().layer = 9;
    Body(box);
    Physics::IgnoreLayerCollision(8, 9);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
    Steps(40);
    EXPECT_LT(box->transform().position().y, -1.0f);
    EXPECT_THROW(Physics::IgnoreLayerCollision(32, 1), std::out_of_range);
    EXPECT_THROW(Physics::GetIgnoreLayerCollision(-1, 1), std::out_of_range);
}

// The surviving side hears the end when the other collider goes; nothing touches freed memory.
TEST_F(PhysicsTest, DeactivatedOrDestroyedColliderEndsItsPairs) {
    struct Case {
        const char* name;
        int how;  // 0 deactivate object, 1 disable collider, 2 destroy at once, 3 destroy at frame end
    };
    for (Case k :
         {Case{"deactivate", 0}, Case{"disable", 1}, Case{"destroy now", 2}, Case{"destroy later", 3}}) {
        SCOPED_TRACE(k.name);
        test::OwnedWorld w;
        auto* zone = w.CreateObject("Zone");
        auto* zc = zone->AddComponent<BoxCollider>();
        zc->SetIsTrigger(true);
        zc->SetSize({4, 4, 4});
        auto* onZone = zone->AddComponent<ContactRecorder>();
        auto* mover = w.CreateObject("Mover");
        auto* mc = mover->AddComponent<SphereCollider>();
        mover->AddComponent<Rigidbody>()->SetIsKinematic(true);
        auto* onMover = mover->AddComponent<ContactRecorder>();
        auto* sibling = mover->AddComponent<ContactRecorder>();
        w.RunFrames(3, 0.02f);
        ASSERT_EQ(onZone->Count("TriggerEnter Mover"), 1);
        switch (k.how) {
            case 0:
                mover->SetActive(false);
                break;
            case 1:
                mc->SetEnabled(false);
                break;
            case 2:
                w.DestroyImmediate(mover);
                break;
            default:
                w.Destroy(mover);
                break;
        }
        if (k.how != 3) {
            EXPECT_EQ(onZone->Count("TriggerExit Mover"), 1);
        }
        w.RunFrames(3, 0.02f);
        EXPECT_EQ(onZone->Count("TriggerExit Mover"), 1);
        EXPECT_EQ(w.GetSystem<PhysicsWorld>().touchingPairCount(), 0);
        if (k.how == 1) {
            // Only the collider went: the rest of its object still hears the end.
            EXPECT_EQ(sibling->Count("TriggerExit Zone"), 1);
        } else if (k.how == 0) {
            EXPECT_EQ(onMover->Count("TriggerExit"), 0);
        }
    }
}

// A callback that destroys both objects of the pair it is told about.
class Wrecker : public Behaviour {
public:
    static inline int enters = 0;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        engine::DestroyImmediate(&other.sceneObject());
        engine::DestroyImmediate(&sceneObject());
    }
};

TEST_F(PhysicsTest, CallbackMayDestroyBothObjects) {
    Wrecker::enters = 0;
    auto* zone = Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    zone->sceneObject().AddComponent<Wrecker>();
    auto* a = Box("A", {0, 0, 0}, {1, 1, 1});
    Body(a)->SetIsKinematic(true);
    auto* b = Box("B", {0.2f, 0, 0}, {1, 1, 1});
    Body(b)->SetIsKinematic(true);
    auto* onB = Record(b);
    Steps(3);
    EXPECT_EQ(Wrecker::enters, 1);
    // B either never heard of the zone or heard it come and go.
    EXPECT_EQ(onB->Count("TriggerEnter Zone"), onB->Count("TriggerExit Zone"));
    EXPECT_EQ(onB->Count("TriggerStay"), 0);
    EXPECT_EQ(physics().touchingPairCount(), 0);
    Steps(3);
    EXPECT_EQ(Wrecker::enters, 1);
}

TEST_F(PhysicsTest, TogglingTriggerTurnsCollisionIntoTriggerContact) {
    auto* floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    auto* box = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    Body(box)->SetIsKinematic(false);
    auto* rec = Record(box);
    Steps(5);
    ASSERT_EQ(rec->Count("CollisionEnter Floor"), 1);
    floor->SetIsTrigger(true);
    box->attachedRigidbody()->SetUseGravity(false);
    box->attachedRigidbody()->SetVelocity(Vector3::zero());
    Steps(2);
    EXPECT_EQ(rec->Count("CollisionExit Floor"), 1);
    EXPECT_EQ(rec->Count("TriggerEnter Floor"), 1);
}

// Hears when contacts begin and end but has no use for them continuing.
class EdgeListener : public Behaviour {
public:
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
};

// Continuing contacts go only where a behaviour handles them; a handler added during the contact
// hears it from the next step on, and pairs nobody continues still begin and end.
TEST_F(PhysicsTest, StayGoesToBehavioursThatHandleItIncludingOnesAddedLater) {
    auto* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* mover = Box("Mover", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    Body(mover)->SetIsKinematic(true);
    auto* edges = zone->sceneObject().AddComponent<EdgeListener>();
    auto* moverEdges = mover->sceneObject().AddComponent<EdgeListener>();
    Steps(5);
    EXPECT_EQ(edges->enters, 1);
    EXPECT_EQ(moverEdges->enters, 1);
    EXPECT_EQ(physics().touchingPairCount(), 1);

    auto* late = Record(zone);
    Steps(3);
    EXPECT_EQ(late->Count("TriggerStay Mover"), 3);
    EXPECT_EQ(late->Count("TriggerEnter"), 0);  // it began before this one was there

    mover->transform().SetPosition({6, 0, 0});
    Steps(1);
    EXPECT_EQ(edges->exits, 1);
    EXPECT_EQ(moverEdges->exits, 1);
    EXPECT_EQ(late->Count("TriggerExit Mover"), 1);
}

// A kinematic brick left still goes to sleep: its contacts carry on every step, and moving either
// it or the static volume it sits in (by code, while it sleeps) ends and begins them as before.
TEST_F(PhysicsTest, RestingKinematicBodyKeepsItsContactsAndSeesStaticsMove) {
    auto* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* brick = Box("Brick", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
    Body(brick)->SetIsKinematic(true);
    auto* rec = Record(brick);
    // Its solid, put inside a static trigger and never moved, is seen there too.
    auto* gate = Box("Gate", {0, 0, 40}, {2, 2, 2}, true);
    auto* post = Make("Post");
    post->transform().SetPosition({0, 0, 40});
    Body(post->AddComponent<BoxCollider>(), false)->SetIsKinematic(true);
    auto* onGate = Record(gate);
    const int rest = 150;  // three seconds: longer than it takes to fall asleep
    Steps(rest);
    EXPECT_EQ(rec->Count("TriggerEnter Zone"), 1);
    EXPECT_EQ(rec->Count("TriggerStay Zone"), rest - 1);
    EXPECT_EQ(onGate->Count("TriggerEnter Post"), 1);
    EXPECT_EQ(onGate->Count("TriggerStay Post"), rest - 1);

    struct Case {
        const char* what;
        Transform* moved;
        Vector3 to;
        const char* expect;
    };
    const Case cases[] = {
        // Just clear of each other: the bounds still overlap, only the contact test can tell.
        {"the static volume moves off", &zone->transform(), {0, 1.3f, 0}, "TriggerExit Zone"},
        {"and back onto the sleeping brick", &zone->transform(), {0, 0, 0}, "TriggerEnter Zone"},
        {"the brick is moved out", &brick->transform(), {0, 0, 1.3f}, "TriggerExit Zone"},
        {"and back in", &brick->transform(), {0, 0, 0}, "TriggerEnter Zone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Steps(rest);
        int before = rec->Count(c.expect);
        c.moved->SetPosition(c.to);
        Steps(1);
        EXPECT_EQ(rec->Count(c.expect), before + 1);
    }
    int stays = rec->Count("TriggerStay Zone");
    Steps(rest);
    EXPECT_EQ(rec->Count("TriggerStay Zone"), stays + rest);
}

}  // namespace
}  // namespace test
