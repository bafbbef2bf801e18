/*
 * Fills the slots of a bridge step and works out who owns it. AddBrick takes the slot GetPos
 * finds, swaps out the brick lying there, and makes the team the owner only once AllSame finds its
 * bricks in each slot. CanPass reads the owner alone, while CanPlaceBrick also looks at the slots,
 * because an owner can have lost some of them. A completed step tells its bridge to recount.
 */
#include "arena/BrickPlacer.h"

#include "arena/ArenaStats.h"

#include "arena/BridgeControl.h"
#include "arena/CollectableController.h"
#include "engine/platform/Haptics.h"

void BrickPlacer::BrickHoldPos::Reflect(engine::FieldVisitor& v) {
    v.Field("brickPos", brickPos);
    v.Field("brick", brick);
    v.Field("childBrickType", childBrickType);
}

void BrickPlacer::Reflect(engine::FieldVisitor& v) {
    v.Field("currentType", currentType);
    v.Field("currentEnemy", currentEnemy);
    v.Field("brickHolder", brickHolder);
}

void BrickPlacer::Start() {
    currentType = UnitType::None;
    currentEnemy = EnemyType::None;
    // Each slot's holder takes one laid brick at a time: its child list is sized now, not on the
    // first brick in play.
    for (auto& slot : brickHolder)
        if (engine::Transform* pos = slot.brickPos.get(); pos && pos->childCount() > 0) {
            engine::Transform* holder = pos->GetChild(0);
            holder->ReserveChildren(static_cast<size_t>(holder->childCount()) + 1);
        }
}

bool BrickPlacer::Holds(const BrickHoldPos& slot, UnitType type, EnemyType enemyType) const {
    // Both halves must match: the side is kept on the brick, the computer team on the slot.
    const CollectableController* b = slot.brick.get();
    return b && b->collecableType == type && slot.childBrickType == enemyType;
}

bool BrickPlacer::CanPlaceBrick(UnitType type, EnemyType enemyType) const {
    if (brickHolder.empty()) return false;
    // A team that does not own the step has a slot to fill, since owning follows from filling the
    // last one.
    if (currentType != type || currentEnemy != enemyType) return true;
    for (const auto& slot : brickHolder)
        if (!Holds(slot, type, enemyType)) return true;
    return false;
}

bool BrickPlacer::CanPass(UnitType type, EnemyType enemyType) const {
    // A partly filled step does not count: with two of three slots laid, the owner is still not
    // this team and the answer is false.
    return currentType == type && currentEnemy == enemyType;
}

BrickPlacer::BrickHoldPos* BrickPlacer::GetPos(UnitType type, EnemyType temptype) {
    for (auto& slot : brickHolder)
        if (!Holds(slot, type, temptype)) return &slot;
    return nullptr;
}

bool BrickPlacer::AllSame(UnitType type, EnemyType temptype) const {
    size_t n = 0;
    for (const auto& slot : brickHolder)
        if (Holds(slot, type, temptype)) ++n;
    return n >= brickHolder.size();
}

void BrickPlacer::AddBrick(CollectableController* go, UnitType type, EnemyType enemyType) {
    if (!go) return;
    BrickHoldPos* slot = GetPos(type, enemyType);
    if (!slot) return;
    go->CloseAnim();
    // Only the side is compared: another computer team's brick leaves the owner until it fills the step.
    if (type != currentType) {
        currentType = UnitType::None;
        currentEnemy = EnemyType::None;
    }
    if (CollectableController* old = slot->brick.get()) {
        // The old brick leaves the holder before it is switched off, so the holder keeps one laid
        // brick at a time.
        old->transform().SetParent(nullptr, true);
        old->sceneObject().SetActive(false);
    }
    slot->brick = nullptr;

    engine::Transform& pos = *slot->brickPos;
    engine::Transform& t = go->transform();
    t.SetPosition(pos.position());
    slot->brick = go;
    // Side and team are written before AllSame runs below, as Holds compares exactly these two
    // values.
    go->collecableType = type;
    slot->childBrickType = enemyType;
    ArenaStats::Get().BrickLaid(type, enemyType);
    t.SetParent(pos.GetChild(0), true);
    t.SetPosition(pos.position());
    t.SetLocalEulerAngles(engine::Vector3::zero());
    t.SetLocalScale({1.0f, 1.2f, 0.5f});
    go->LightCollectable();

    if (AllSame(type, enemyType)) {
        if (type == UnitType::Player) engine::Haptics::Get().Light();
        // The owner is set before the bridge is told, because CheckCaptureAmount counts steps by
        // currentType.
        currentType = type;
        currentEnemy = enemyType;
        if (BridgeControl* bridge = _bridgeControl.get()) bridge->CheckCaptureAmount();
    }
}
