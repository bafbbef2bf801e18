/*
 * Enabling the object looks up its particle system and schedules Wake, which switches the sprite
 * renderer on.
 */
#include "presentation/effects/ParticleSystemController.h"

void ParticleSystemController::Reflect(engine::FieldVisitor& v) {
    v.Field("particleSystem", particleSystem);
    v.Field("isParticleSystemStopped", isParticleSystemStopped);
    v.Field("spriteRenderer", spriteRenderer);
}

void ParticleSystemController::OnEnable() {
    // Replaces whatever reference was filled in through Reflect.
    particleSystem = GetComponent<engine::ParticleSystem>();
    Invoke("Wake", kWakeSeconds, [this] { Wake(); });
}

void ParticleSystemController::Wake() {
    spriteRenderer->SetEnabled(true);
}
