#pragma once
// A particle effect: emission over time and in bursts, a fixed-size pool of particles with
// positions, velocities, colours and ages, simulated in Update. Drawing reads particles().
//
// Effects draw from their own random generator, so playing them never shifts the shared
// generator that gameplay rules use.

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Random.h"

namespace engine {

enum class ParticleSimulationSpace { Local, World };
enum class ParticleStopAction { None, Disable, Destroy };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleBurst {
    float time = 0;
    int count = 10;
    void Reflect(FieldVisitor& v);
};

struct Particle {
    Vector3 position;  // in the simulation space
    Vector3 velocity;
    Color color;
    float size = 1;
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem : public Behaviour {
public:
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::white();
    float gravityModifier = 0;
    int maxParticles = 1000;
    float rateOverTime = 10.0f;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;
    float shapeRadius = 0;  // particles start within this sphere, moving outwards
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    bool useUnscaledTime = false;
    ParticleStopAction stopAction = ParticleStopAction::None;
    uint32_t randomSeed = 0;  // 0: a seed of its own per object

    void Reflect(FieldVisitor& v) override;

    // Starts (from the beginning when stopped, resumes when paused), also on child effects.
    void Play(bool withChildren = true);
    // Stops emitting; live particles finish their lives unless asked to clear.
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    // Removes every live particle.
    void Clear(bool withChildren = true);
    // Emits count particles now.
    void Emit(int count);
    // Advances by t seconds (Update does this with the frame time).
    void Simulate(float t);

    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return playing_ && !paused_ && emitting_; }
    // Not playing, not paused, and no particle alive.
    bool isStopped() const { return !playing_ && !paused_ && alive_ == 0; }
    int particleCount() const { return alive_; }
    float time() const { return time_; }
    // How long one run shows something: duration plus the longest particle life.
    float totalLifetime() const { return startDelay + duration + startLifetime; }
    // The live particles, first particleCount() entries.
    const Particle* particles() const { return pool_.data(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void ForChildren(bool withChildren, void (ParticleSystem::*fn)());
    void PlaySelf();
    void StopSelf();
    void StopClearSelf();
    void PauseSelf();
    void ClearSelf();
    void EnsurePool();
    void Spawn();
    void Finish();

    std::vector<Particle> pool_;
    int alive_ = 0;
    float time_ = 0;       // since Play, including the start delay
    float emitCarry_ = 0;  // fractional particles owed to the rate
    size_t nextBurst_ = 0;
    bool playing_ = false, paused_ = false, emitting_ = false;
    RandomGenerator random_;
    bool seeded_ = false;
};

}  // namespace engine
