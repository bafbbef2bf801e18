/*
 * Turns the character's kind of animation into animator parameters and stops the animator while
 * the ragdoll moves the body. Callers store a kind in _animationType and then call SetAnim. The
 * backpack is looked at only in that call, so a brick gained later changes Type at the next
 * SetAnim.
 */
#include "characters/AnimationController.h"

void AnimationController::Reflect(engine::FieldVisitor& v) {
    v.Field("_animator", _animator);
    v.Field("_animationType", _animationType);
    v.Field("_backpackController", _backpackController);
}

bool AnimationController::Carrying() const {
    const BackpackController* b = _backpackController.get();
    return b && !b->collectedObjects.empty();
}

void AnimationController::SetAnim() {
    engine::Animator* a = _animator.get();
    if (!a) return;  // a character without a model still plays the rules
    switch (_animationType) {
        case AnimationType::Idle:
            a->SetFloat("Type", Carrying() ? 4.0f : 0.0f);
            a->SetFloat("Speed", 1);
            break;
        case AnimationType::Run:
            // Speed is left as it was, unlike in the other kinds, so the pace last given through
            // SetSpeed survives.
            a->SetFloat("Type", Carrying() ? 5.0f : 1.0f);
            break;
        case AnimationType::Down:
            a->SetTrigger("Wake");
            a->SetFloat("Speed", 1);
            break;
        case AnimationType::Victory:
            a->SetFloat("Type", 2);
            a->SetFloat("Speed", 1);
            break;
        case AnimationType::Lose:
            a->SetFloat("Type", 3);
            a->SetFloat("Speed", 1);
            break;
    }
}

void AnimationController::SetSpeed(float speed) {
    if (engine::Animator* a = _animator.get()) a->SetFloat("Speed", speed);
}

void AnimationController::OpenPhysics() {
    if (engine::Animator* a = _animator.get()) a->SetEnabled(false);
}

void AnimationController::ClosePhysics() {
    // The kind stays Down afterwards, so another SetAnim fires Wake again until a caller stores a
    // different kind.
    _animationType = AnimationType::Down;
    SetAnim();
    if (engine::Animator* a = _animator.get()) a->SetEnabled(true);
}
