/*
 * Ties one brick's team, rigid body and visible block together and offers the stages of its life
 * as separate calls; both flight methods take the castle as their target.
 */
#pragma once
// A pooled brick: light up, fall off a character, fly into a castle, vanish.

#include "arena/ArenaEnums.h"
#include "engine/core/Behaviour.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenHandle.h"

// Declared by name only: the members below use them through Ref and pointers.
class CastleController;
class ColorChanger;

class CollectableController : public engine::Behaviour {
public:
    UnitType collecableType = UnitType::Player;
    engine::Ref<engine::Rigidbody> rb;
    EnemyType _enemyType = EnemyType::None;
    engine::Ref<ColorChanger> cc;

    void Reflect(engine::FieldVisitor& v) override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnDisable() override;

    void OpenCollectable();
    void LightCollectable();
    void CloseAnim();
    void Drop();
    void FlyToPos(CastleController* go);
    void FlyforHeal(CastleController* go);
    void GetSmall();
    void DestroyIt();
    void Explode();

private:
    engine::TweenHandle ArcTo(engine::Vector3 target);
};
