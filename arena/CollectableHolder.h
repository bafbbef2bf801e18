#pragma once
// A brick spot: one brick of one team lies here and comes back 5 s after it was taken.

#include "arena/ArenaEnums.h"
#include "engine/core/Behaviour.h"
#include "framework/events/EventArgs.h"
#include "services/PoolID.h"

class CollectableHolder : public engine::Behaviour {
public:
    engine::Ref<engine::SceneObject> activeCollectable;
    UnitType collecableType = UnitType::Player;
    EnemyType enemyType = EnemyType::None;
    bool restart = false;
    bool canpick = false;

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDisable() override;

    void SpawnCollectable();
    // Hands the brick to a character of the team (type, temptype) once; nullptr otherwise.
    engine::SceneObject* GetCollectable(UnitType type, EnemyType temptype);
    void RemoveCollectable();
    void Restart(Tandrix::Managers::Events::EventArgs* args);

    // The pool of a team's bricks; false when the pair names none.
    static bool PoolFor(UnitType type, EnemyType enemyType, Tandrix::Managers::PoolID& out);
};
