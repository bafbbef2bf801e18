/*
 * Runs a loop in two halves: MoveStart tweens the glint and its completion calls TryAgain, which
 * schedules MoveStart after the pause. OnDisable cancels both the pending call and the tween, so
 * neither half can restart the other.
 */
#include "presentation/effects/SpriteGlow.h"

#include "engine/tween/Tween.h"

void SpriteGlow::Reflect(engine::FieldVisitor& v) {
    v.Field("Glow", Glow);
    v.Field("StartPos", StartPos);
    v.Field("FinPos", FinPos);
}

void SpriteGlow::OnEnable() {
    MoveStart();
}

void SpriteGlow::OnDisable() {
    // Delayed calls and tweens outlive a disable; a hidden glint has nothing to sweep.
    CancelInvoke("MoveStart");
    sweep_.Kill();
}

void SpriteGlow::MoveStart() {
    engine::Transform& glow = Glow->transform();
    glow.SetPosition(StartPos->position());
    sweep_.Kill();
    sweep_ = engine::Tween::Move(glow, FinPos->position(), kSweepSeconds)
                 .SetEase(engine::Ease::Linear)
                 .OnComplete([self = engine::Ref<SpriteGlow>(this)] {
                     // The reference is checked because the behaviour may be gone by completion.
                     if (SpriteGlow* g = self.get()) g->TryAgain();
                 });
}

void SpriteGlow::TryAgain() {
    Invoke("MoveStart", kPauseSeconds, [this] { MoveStart(); });
}
