/*
 * Compares the way a character faces with the direction to its target point, and opens or closes
 * the bridge steps for its collider through IngameManager. In a multi-island arena the target
 * depends on the current bridge, so it is looked up again on entering a bridge area; on a single
 * island Start sets it once.
 */
#include "arena/DirectionControl.h"

#include <algorithm>
#include <cmath>

#include "arena/AreaControl.h"
#include "arena/ArenaCharacter.h"
#include "arena/ArenaTags.h"
#include "arena/BridgeControl.h"
#include "arena/IngameManager.h"

void DirectionControl::Reflect(engine::FieldVisitor& v) {
    v.Field("detectionAngleThreshold", detectionAngleThreshold);
    v.Field("samedir", samedir);
    v.Field("charactertype", charactertype);
    v.Field("_enemyType", _enemyType);
    v.Field("_aiMovement", _aiMovement);
    v.Field("_playerMovement", _playerMovement);
    v.Field("tempbridge", tempbridge);
}

BridgeControl* DirectionControl::CurrentBridge() const {
    // A character without an enemy type takes its bridge from the trigger areas it enters; the
    // others ask their movement behaviour.
    if (_enemyType == EnemyType::None) return tempbridge.get();
    auto* ai = dynamic_cast<ArenaCharacter*>(_aiMovement.get());
    return ai ? ai->ActiveBridge() : nullptr;
}

engine::Collider* DirectionControl::OwnCollider() const { return GetComponent<engine::Collider>(); }

void DirectionControl::Start() {
    IngameManager* manager = IngameManager::Instance();
    if (!manager) return;
    if (manager->multiIsland) {
        // Set only here, so the trigger handlers and DirectionSet do nothing before Start has run.
        multigame = true;
        passDirection = manager->GetDirectionMulti(CurrentBridge(), _enemyType);
    } else {
        passDirection = manager->GetDirection(charactertype, _enemyType);
    }
}

void DirectionControl::DirectionSet() {
    if (!multigame) return;
    if (IngameManager* manager = IngameManager::Instance())
        passDirection = manager->GetDirectionMulti(CurrentBridge(), _enemyType);
}

void DirectionControl::OnTriggerEnter(engine::Collider& other) {
    if (!multigame || !other.CompareTag(ArenaTags::BridgeArea)) return;
    if (_enemyType == EnemyType::None)
        if (AreaControl* area = other.GetComponent<AreaControl>()) tempbridge = area->attachedBridge.get();
    // Must follow the tempbridge update, because CurrentBridge reads it.
    DirectionSet();
}

void DirectionControl::OnTriggerExit(engine::Collider& other) {
    // Only the bridge is forgotten; passDirection keeps its last point until the next
    // DirectionSet.
    if (multigame && _enemyType == EnemyType::None && other.CompareTag(ArenaTags::BridgeArea)) tempbridge = nullptr;
}

bool DirectionControl::SameDirection() {
    if (multigame) detectionAngleThreshold = 30;
    // Comes second so that an enemy gets 80 degrees in a multi-island arena too; an authored
    // threshold survives only for other characters on a single island.
    if (charactertype == UnitType::Enemy) detectionAngleThreshold = 80;
    IngameManager* manager = IngameManager::Instance();
    engine::Collider* own = OwnCollider();
    bool pass = false;
    // Without a pass-direction point the character never counts as heading for it.
    if (engine::Transform* target = passDirection.get()) {
        engine::Vector3 f = transform().forward().normalized();
        engine::Vector3 d = (target->position() - transform().position()).normalized();
        // Rounding can push the dot product just past 1, where acos gives NaN and the comparison
        // below would fail.
        float dot = std::clamp(engine::Vector3::Dot(f, d), -1.0f, 1.0f);
        // In degrees, measured in 3D, so a height difference widens it. With a threshold of 30, a
        // dot of 0.9 gives about 26 and passes; 0.8 gives about 37 and does not.
        float angle = std::acos(dot) * 57.29578f;
        pass = angle < detectionAngleThreshold;
    }
    if (manager && own) {
        if (pass)
            manager->OpenForPlayer(*own);
        else
            manager->CloseForPlayer(*own, charactertype);
    }
    samedir = pass;
    return pass;
}
