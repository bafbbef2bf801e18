#pragma once
// Reveals a sprite a fixed time after its particle effect is enabled, so the sprite appears as
// the burst clears. The sprite renderer is authored disabled; nothing here hides it again.

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Behaviour.h"
#include "engine/render/SpriteRenderer.h"

class ParticleSystemController : public engine::Behaviour {
public:
    static constexpr float kWakeSeconds = 1.772f;

    engine::Ref<engine::ParticleSystem> particleSystem;  // looked up when enabled
    bool isParticleSystemStopped = false;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    void Reflect(engine::FieldVisitor& v) override;
    void OnEnable() override;

    void Wake();
};
