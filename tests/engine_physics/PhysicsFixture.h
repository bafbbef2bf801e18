/*
 * Gives the physics tests short ways to build colliders and bodies, advance the world and read
 * back contacts. A test makes a collider with Box, may turn it into a body with Body, attaches a
 * recorder with Record, then calls Steps and queries the recorder's log. The recorder and Steps
 * share the 0.02 s step length, which the step numbers in the log depend on.
 */
#pragma once
// Helpers for physics tests: objects with colliders and a behaviour that records its contacts.

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestWorld.h"

namespace test {

// Writes "Enter Floor @3" style lines: phase, other object's name, fixed step number.
class ContactRecorder : public engine::Behaviour {
public:
    std::vector<std::string> log;
    std::vector<engine::Collision> collisions;  // copies of enter records
    // The name is stored as text, so a line stays readable after the other object is destroyed.
    void Add(const char* what, const engine::Collider& other) {
        log.push_back(std::string(what) + " " + other.sceneObject().name + " @" + std::to_string(Step()));
    }
    // Rounds because dividing the accumulated time by 0.02 need not give an exact whole number.
    static long Step() { return std::lround(engine::Time::State().fixedTime / 0.02); }
    void OnCollisionEnter(const engine::Collision& c) override {
        Add("CollisionEnter", *c.collider);
        collisions.push_back(c);
    }
    void OnCollisionStay(const engine::Collision& c) override { Add("CollisionStay", *c.collider); }
    void OnCollisionExit(const engine::Collision& c) override { Add("CollisionExit", *c.collider); }
    void OnTriggerEnter(engine::Collider& o) override { Add("TriggerEnter", o); }
    void OnTriggerStay(engine::Collider& o) override { Add("TriggerStay", o); }
    void OnTriggerExit(engine::Collider& o) override { Add("TriggerExit", o); }

    // Matches only at the start of a line, so "Trigger" counts enters, stays and exits alike,
    // while "TriggerEnter Zone" narrows it to one phase and name.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (auto& l : log)
            if (l.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

class PhysicsTest : public WorldTest {
protected:
    PhysicsTest() { engine::RegisterPhysicsTypes(); }
    engine::PhysicsWorld& physics() { return world.GetSystem<engine::PhysicsWorld>(); }

    engine::BoxCollider* Box(const std::string& name, engine::Vector3 pos, engine::Vector3 size,
                             bool trigger = false) {
        auto* o = Make(name);
        o->transform().SetPosition(pos);
        auto* c = o->AddComponent<engine::BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return c;
    }
    // Adds a new Rigidbody on each call, so call it once per object; later code reaches the body
    // through attachedRigidbody.
    engine::Rigidbody* Body(engine::Collider* c, bool gravity = true) {
        auto* rb = c->sceneObject().AddComponent<engine::Rigidbody>();
        rb->SetUseGravity(gravity);
        return rb;
    }
    // The recorder hears only what happens after it is added, so attach it before stepping to
    // catch the enter.
    ContactRecorder* Record(engine::Component* c) { return c->sceneObject().AddComponent<ContactRecorder>(); }
    // One fixed step per call: frames of exactly the fixed time.
    void Steps(int n) { world.RunFrames(n, 0.02f); }
};

}  // namespace test
