/*
 * Switches a heal pad's animations and particles; it changes no castle points itself but hands out
 * the castle to heal, and StopHeal undoes what StartHeal turned on.
 */
#include "arena/ButtonController.h"

void ButtonController::Reflect(engine::FieldVisitor& v) {
    v.Field("attachedCastle", attachedCastle);
    v.Field("Anim", Anim);
    v.Field("Heal", Heal);
    v.Field("HealBar", HealBar);
}

CastleController* ButtonController::GetCastle() {
    Anim->SetBool("In", true);
    return attachedCastle.get();
}

void ButtonController::Close() { Anim->SetBool("In", false); }

void ButtonController::StartHeal() {
    HealBar->SetBool("Active", true);
    Heal->Play();
}

void ButtonController::StopHeal() {
    Heal->Stop();
    HealBar->SetBool("Active", false);
}
