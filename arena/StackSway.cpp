/*
 * Makes the bricks on a character's back lean, bob and pop as it runs. Each LateUpdate turns the
 * character's motion into a lean on a damped spring, matches the backpack's list against last
 * frame's records, and then places the bricks that have landed. A brick still in flight is only
 * watched until it comes to rest. The block's scale is changed while it is carried and put back
 * when the brick leaves or this behaviour is disabled.
 */
#include "arena/StackSway.h"

#include <algorithm>
#include <cmath>

#include "arena/BackpackController.h"
#include "arena/CollectableController.h"
#include "engine/core/Time.h"

using engine::Vector3;

namespace {
constexpr float kBrickStep = 0.2f;  // the stack grows by this per brick (the backpack's rule)
constexpr float kPi = 3.14159265f;
}  // namespace

void StackSway::Reflect(engine::FieldVisitor& v) {
    v.Field("swayPerSpeed", swayPerSpeed);
    v.Field("maxSway", maxSway);
    v.Field("stiffness", stiffness);
    v.Field("damping", damping);
    v.Field("popScale", popScale);
    v.Field("popTime", popTime);
    v.Field("slabScale", slabScale);
}

Vector3 StackSway::RestOf(int n) const {
    const BackpackController* b = backpack_.get();
    const engine::Transform* anchor = b ? b->CollectablePos.get() : nullptr;
    Vector3 base = anchor ? anchor->localPosition() : Vector3::zero();
    // Brick 0 rests 0.2 above the anchor and brick 4 rests 1.0 above it.
    return base + Vector3(0, kBrickStep * static_cast<float>(n + 1), 0);
}

int StackSway::settledCount() const {
    return static_cast<int>(std::count_if(carried_.begin(), carried_.end(), [](const Carried& c) { return c.settled; }));
}

engine::Transform* StackSway::BlockOf(CollectableController& b) const {
    engine::Transform& t = b.transform();
    return t.childCount() > 0 ? t.GetChild(0) : nullptr;
}

void StackSway::Forget(Carried& c) {
    CollectableController* b = c.brick.get();
    // Only a settled brick has had its block rescaled, so others need no restoring.
    if (!b || !c.settled) return;
    if (engine::Transform* block = BlockOf(*b)) block->SetLocalScale(c.authoredBlock);
}

void StackSway::OnDisable() {
    for (Carried& c : carried_) Forget(c);
    carried_.clear();
    // Otherwise the first frame after enabling would measure a speed from an outdated position.
    hasLast_ = false;
}

void StackSway::LateUpdate() {
    if (!backpack_) backpack_ = GetComponent<BackpackController>();
    BackpackController* pack = backpack_.get();
    if (!pack) return;
    const float dt = engine::Time::deltaTime();
    if (dt <= 0) return;  // paused: everything holds still

    // The stack leans against the character's own motion, on a spring, so it lags and swings back.
    const Vector3 position = transform().position();
    Vector3 velocity = hasLast_ ? (position - lastPosition_) / dt : Vector3::zero();
    lastPosition_ = position;
    hasLast_ = true;
    // Compared squared: the limit is 20 units per second. A jump of 1 unit in a 0.02 s frame reads
    // as 50 and is dropped.
    if (velocity.sqrMagnitude() > 400.0f) velocity = Vector3::zero();  // a respawn jump, not a run
    // Brick positions are local to the character, so the lean has to be worked out in its axes as
    // well.
    const Vector3 local = transform().InverseTransformDirection(velocity);
    const float speed = std::sqrt(local.x * local.x + local.z * local.z);
    const float targetX = -local.x * swayPerSpeed, targetZ = -local.z * swayPerSpeed;
    // Stiffness pulls the lean towards its target and damping brakes it. The speed is updated
    // before the lean that uses it, which keeps the spring steadier than the reverse order.
    velX_ += (stiffness * (targetX - leanX_) - damping * velX_) * dt;
    velZ_ += (stiffness * (targetZ - leanZ_) - damping * velZ_) * dt;
    leanX_ += velX_ * dt;
    leanZ_ += velZ_ * dt;
    // Wraps after 64 whole turns, so the sine runs on without a jump while the phase stays small
    // enough to be precise.
    phase_ = std::fmod(phase_ + dt * speed * 1.7f, 2.0f * kPi * 64.0f);
    const float bob = std::sin(phase_) * 0.012f * std::min(speed / 6.0f, 1.0f);

    // Match what is carried now against what was carried last frame (usually the same order).
    scratch_.clear();
    const auto& list = pack->collectedObjects;
    for (size_t i = 0; i < list.size(); ++i) {
        CollectableController* b = list[i].get();
        Carried* found = nullptr;
        // The same index is tried first, so an unchanged stack is matched without the inner
        // search.
        if (i < carried_.size() && carried_[i].brick.get() == b) found = &carried_[i];
        for (size_t j = 0; !found && j < carried_.size(); ++j)
            if (carried_[j].brick.get() == b) found = &carried_[j];
        if (found) {
            scratch_.push_back(*found);
            // Clearing the old record leaves only departed bricks for the restoring loop below.
            found->brick = nullptr;  // taken over
        } else {
            Carried& c = scratch_.emplace_back();
            c.brick = b;
            // Read when the brick is first listed, before the pop overwrites the scale; Forget
            // needs this value later.
            if (engine::Transform* block = b ? BlockOf(*b) : nullptr) c.authoredBlock = block->localScale();
        }
    }
    for (Carried& gone : carried_)
        if (gone.brick) Forget(gone);
    std::swap(carried_, scratch_);

    for (size_t i = 0; i < carried_.size(); ++i) {
        Carried& c = carried_[i];
        CollectableController* b = c.brick.get();
        if (!b || !b->sceneObject().activeInHierarchy() || b->transform().parent() != &transform()) {
            // Put away or taken elsewhere while still listed (a win's poof): it is no slab now.
            Forget(c);
            // If the brick comes back to this character, it must land and pop again.
            c.settled = c.seen = false;
            c.pop = -1;
            continue;
        }
        engine::Transform& t = b->transform();
        const Vector3 p = t.localPosition();
        if (!c.settled) {
            // Landed once nothing but us has moved it for a frame.
            const bool still = c.seen && (p - c.lastSeen).sqrMagnitude() < 1e-10f;
            c.seen = true;
            c.lastSeen = p;
            if (!still) continue;
            c.settled = true;
            c.pop = 0;
            // A fixed small turn per slot, from -3.9 to 3.9 degrees and repeating every seven
            // bricks: slot 0 gets -3.9, slot 1 gets -1.3, slot 2 gets 1.3. The cast to int comes
            // before the subtraction, as an unsigned value would wrap below zero.
            const float twist = static_cast<float>(static_cast<int>((i * 37) % 7) - 3) * 1.3f;
            t.SetLocalEulerAngles({0, twist, 0});
        }
        const float h = kBrickStep * static_cast<float>(i + 1);
        // The shift grows with height, so the stack tilts as one: at a lean of 0.1 the first brick
        // moves 0.02 and the tenth 0.2. maxSway then caps the length but keeps the direction.
        Vector3 offset((leanX_ + bob) * h, 0, leanZ_ * h);
        if (offset.sqrMagnitude() > maxSway * maxSway) offset = offset.normalized() * maxSway;
        Vector3 target = RestOf(static_cast<int>(i)) + offset;
        // A flight stopped mid-air is pulled in rather than left hanging.
        if ((target - p).sqrMagnitude() > 0.09f) target = p + (target - p) * std::min(1.0f, dt * 14.0f);
        if ((target - p).sqrMagnitude() > 1e-8f) t.SetLocalPosition(target);
        c.lastSeen = target;

        // The sine swells the block to its peak halfway through popTime. The last pass writes
        // plain slabScale and sets -1, after which the scale is left alone. A popTime of 0 skips
        // the division.
        if (c.pop >= 0) {
            c.pop += dt;
            float k = 1.0f;
            if (c.pop < popTime) k += popScale * std::sin(kPi * c.pop / popTime);
            else c.pop = -1;
            if (engine::Transform* block = BlockOf(*b)) block->SetLocalScale(slabScale * k);
        }
    }
}
