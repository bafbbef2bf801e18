#pragma once
// A heal pad in front of the own castle; the player's backpack drives it.

#include "arena/CastleController.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Behaviour.h"

class ButtonController : public engine::Behaviour {
public:
    engine::Ref<CastleController> attachedCastle;
    bool playerIsIn = false;
    engine::Ref<engine::Animator> Anim;
    engine::Ref<engine::ParticleSystem> Heal;
    engine::Ref<engine::Animator> HealBar;

    void Reflect(engine::FieldVisitor& v) override;

    // Shows the character as in and returns the castle this pad heals.
    CastleController* GetCastle();
    void Close();
    void StartHeal();
    void StopHeal();
};
