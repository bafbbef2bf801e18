/*
 * Brings a fallen character back: DownToWater schedules GetToPlatform, which chooses the position,
 * raises the body and plays the effect if there is one.
 */
#include "characters/RespawnController.h"

#include "characters/CharacterBody.h"
#include "engine/core/Log.h"

void RespawnController::Reflect(engine::FieldVisitor& v) {
    v.Field("SpawnPos", SpawnPos);
    v.Field("glowFX", glowFX);
    v.Field("currentType", currentType);
}

// Taken once at Awake, so later falls cannot shift the fallback position.
void RespawnController::Awake() { startPosition_ = transform().position(); }

void RespawnController::DownToWater() {
    Invoke("GetToPlatform", kRespawnDelay, [this] { GetToPlatform(); });
}

void RespawnController::GetToPlatform() {
    if (engine::Transform* spawn = SpawnPos.get()) {
        transform().SetPosition(spawn->position());
    } else {
        // warned_ limits the message to one per controller, however often the character falls.
        if (!warned_) {
            warned_ = true;
            engine::Log(sceneObject().name + ": RespawnController has no SpawnPos; respawning where it started");
        }
        transform().SetPosition(startPosition_);
    }
    // Whoever steers the character, its body stands up.
    if (auto* body = GetComponent<CharacterBody>()) body->GetUp();
    if (engine::ParticleSystem* fx = glowFX.get()) fx->Play();
}
