/*
 * Runs a particle effect on a pool whose first alive_ entries are the live particles, so spawning
 * takes the next slot and clearing just drops the count. Play, Stop, Pause and Clear go through
 * ForChildren, which applies one private step to this system and, if asked, to the systems below
 * it. Those steps mostly set flags and counters. Update passes the frame time to Simulate, which
 * ages and moves particles, emits new ones for the time that passed and ends the run.
 */
#include "engine/anim/ParticleSystem.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Destroy.h"

namespace engine {

void ParticleBurst::Reflect(FieldVisitor& v) {
    v.Field("time", time);
    v.Field("count", count);
}

void ParticleSystem::Reflect(FieldVisitor& v) {
    Behaviour::Reflect(v);
    v.Field("duration", duration);
    v.Field("looping", looping);
    v.Field("playOnAwake", playOnAwake);
    v.Field("startDelay", startDelay);
    v.Field("startLifetime", startLifetime);
    v.Field("startSpeed", startSpeed);
    v.Field("startSize", startSize);
    v.Field("startColor", startColor);
    v.Field("gravityModifier", gravityModifier);
    v.Field("maxParticles", maxParticles);
    v.Field("rateOverTime", rateOverTime);
    v.Field("bursts", bursts);
    v.Field("shapeRadius", shapeRadius);
    v.Field("simulationSpace", simulationSpace);
    v.Field("useUnscaledTime", useUnscaledTime);
    v.Field("stopAction", stopAction);
    // The visitor works on an int copy that is cast back afterwards, so a seed it loads reaches
    // randomSeed.
    int seed = static_cast<int>(randomSeed);
    v.Field("randomSeed", seed);
    randomSeed = static_cast<uint32_t>(seed);
}

void ParticleSystem::EnsurePool() {
    int cap = std::max(0, maxParticles);
    // A changed maxParticles takes effect here, and a negative one counts as 0. Shrinking the pool
    // also cuts alive_, which must not exceed the pool size.
    if (pool_.size() != static_cast<size_t>(cap)) {
        pool_.resize(static_cast<size_t>(cap));  // sized once, reused for every run
        alive_ = std::min(alive_, cap);
    }
    if (!seeded_) {
        // Seeding happens once per object, so a second run continues the random sequence instead
        // of repeating the first. With randomSeed 0 the handle index is mixed in, so that objects
        // differ.
        random_.InitState(randomSeed ? randomSeed : 0x9E3779B97F4A7C15ull ^ handleIndex());
        seeded_ = true;
    }
}

void ParticleSystem::Awake() {
    EnsurePool();
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    // An effect switched off (a pooled copy going back) starts clean next time.
    playing_ = paused_ = emitting_ = false;
    alive_ = 0;
}

void ParticleSystem::ForChildren(bool withChildren, void (ParticleSystem::*fn)()) {
    (this->*fn)();
    if (!withChildren) return;
    for (Transform* c : transform().children())
        for (ParticleSystem* ps : c->sceneObject().GetComponentsInChildren<ParticleSystem>(true)) (ps->*fn)();
}

void ParticleSystem::PlaySelf() {
    EnsurePool();
    // Resuming keeps time_, the carry and the burst index, so the run goes on where it was paused.
    if (paused_) {
        paused_ = false;
        playing_ = true;
        return;
    }
    // Playing a running effect changes nothing. A fresh start resets the clock but not alive_, so
    // particles left by an earlier Stop live on beside the new ones.
    if (playing_) return;
    playing_ = emitting_ = true;
    time_ = 0;
    emitCarry_ = 0;
    nextBurst_ = 0;
}

void ParticleSystem::StopSelf() {
    // Live particles stay in the pool, and Simulate keeps moving them because it checks paused_,
    // not playing_.
    playing_ = paused_ = emitting_ = false;
    if (alive_ == 0) Finish();
}
void ParticleSystem::StopClearSelf() {
    playing_ = paused_ = emitting_ = false;
    alive_ = 0;
    Finish();
}
void ParticleSystem::PauseSelf() {
    // playing_ stays true during a pause, which is how PlaySelf tells a resume from a new start.
    if (playing_) paused_ = true;
}
void ParticleSystem::ClearSelf() {
    alive_ = 0;
}

void ParticleSystem::Play(bool withChildren) {
    ForChildren(withChildren, &ParticleSystem::PlaySelf);
}
void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior b) {
    ForChildren(withChildren, b == ParticleStopBehavior::StopEmitting ? &ParticleSystem::StopSelf
                                                                      : &ParticleSystem::StopClearSelf);
}
void ParticleSystem::Pause(bool withChildren) {
    ForChildren(withChildren, &ParticleSystem::PauseSelf);
}
void ParticleSystem::Clear(bool withChildren) {
    ForChildren(withChildren, &ParticleSystem::ClearSelf);
}

void ParticleSystem::Spawn() {
    if (alive_ >= static_cast<int>(pool_.size())) return;  // full: the pool never grows mid-run
    Particle& p = pool_[static_cast<size_t>(alive_++)];
    // One direction serves both the start offset and the velocity, so particles move away from the
    // centre. World particles are transformed once here and no longer follow the object.
    Vector3 dir = random_.onUnitSphere();
    Vector3 local = dir * (shapeRadius > 0 ? random_.Range(0.0f, shapeRadius) : 0.0f);
    if (simulationSpace == ParticleSimulationSpace::World) {
        p.position = transform().TransformPoint(local);
        p.velocity = transform().TransformDirection(dir) * startSpeed;
    } else {
        p.position = local;
        p.velocity = dir * startSpeed;
    }
    p.color = startColor;
    p.size = startSize;
    p.age = 0;
    p.lifetime = startLifetime;
}

void ParticleSystem::Emit(int count) {
    EnsurePool();
    for (int i = 0; i < count; ++i) Spawn();
}

void ParticleSystem::Finish() {
    if (stopAction == ParticleStopAction::Disable)
        sceneObject().SetActive(false);
    else if (stopAction == ParticleStopAction::Destroy)
        Destroy(&sceneObject());
}

void ParticleSystem::Simulate(float dt) {
    if (paused_ || dt <= 0) return;
    EnsurePool();
    // Age and move the live particles; dead ones swap with the last live one.
    Vector3 gravity = Vector3{0, -9.81f, 0} * gravityModifier;
    for (int i = 0; i < alive_;) {
        Particle& p = pool_[static_cast<size_t>(i)];
        p.age += dt;
        // The last live particle moves into the freed slot and i stays put, so the moved one is
        // still processed in this step.
        if (p.age >= p.lifetime) {
            p = pool_[static_cast<size_t>(--alive_)];
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (playing_ && emitting_) {
        float before = time_;
        time_ += dt;
        // Emission time excludes the delay. With startDelay 1, a step from 0.75 to 1.25 gives the
        // window 0 to 0.25.
        float start = std::max(before - startDelay, 0.0f), end = time_ - startDelay;
        if (end > 0) {
            float len = duration > 0 ? duration : 0;
            // Walk the emission window cycle by cycle so bursts fire once per loop.
            while (start < end) {
                // With duration 2, a window from 1.75 to 2.25 is split into 1.75 to 2 in the first
                // cycle and 2 to 2.25 in the second. Without a positive duration the whole window
                // is one segment.
                float cycleStart = len > 0 ? std::floor(start / len) * len : 0;
                float cycleEnd = len > 0 ? cycleStart + len : end;
                if (!looping && cycleStart >= len && len > 0) break;
                float segEnd = std::min(end, cycleEnd);
                // A new cycle fires its bursts again; the first cycle relies on the reset in
                // PlaySelf.
                if (start == cycleStart && start > 0) nextBurst_ = 0;
                for (; nextBurst_ < bursts.size(); ++nextBurst_) {
                    // The walk stops at the first burst that is not due yet, so bursts must be
                    // sorted by time.
                    if (cycleStart + bursts[nextBurst_].time > segEnd) break;
                    Emit(bursts[nextBurst_].count);
                }
                // At rate 10, a segment of 0.25 s adds 2.5: two particles spawn and 0.5 carries
                // over to the next step.
                emitCarry_ += rateOverTime * (segEnd - start);
                while (emitCarry_ >= 1.0f) {
                    emitCarry_ -= 1.0f;
                    Spawn();
                }
                if (len <= 0) break;
                start = segEnd;
            }
            if (!looping && end >= duration) emitting_ = false;
        }
    }
    // A run that is not looping ends only when emission is over and the last particle has died,
    // and then the stop action runs.
    if (playing_ && !emitting_ && alive_ == 0) {
        playing_ = false;
        Finish();
    }
}

void ParticleSystem::Update() {
    Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

}  // namespace engine
