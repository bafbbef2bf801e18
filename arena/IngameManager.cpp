/*
 * Keeps the level's bridge list and the colliders of the bridge steps, and answers the other arena
 * classes from them. On start it paints the islands and subscribes to tower falls; a fall is
 * counted, may win the level, and then takes the fallen team's bridges off the list, so later
 * picks no longer offer them. Direction checks fetch their target point here and then switch one
 * character's collisions against the registered steps.
 */
#include "arena/IngameManager.h"

#include "arena/AreaControl.h"
#include "arena/ArenaEvents.h"
#include "arena/ArenaServices.h"
#include "arena/BrickPlacer.h"
#include "arena/BridgeControl.h"
#include "engine/core/Random.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Haptics.h"
#include "framework/events/EventRunner.h"
#include "framework/utility/DeveloperKeys.h"

using namespace Tandrix::Managers::Events;

void AreaControl::Reflect(engine::FieldVisitor& v) {
    v.Field("attachedBridge", attachedBridge);
    v.Field("viewAngle", viewAngle);
}

void IngameManager::IslandSpecs::Reflect(engine::FieldVisitor& v) {
    v.Field("bridge", bridge);
    v.Field("EnemyTypes", EnemyTypes);
    v.Field("directionRef", directionRef);
}

// towerDestroyed and done are not listed: they are run state, starting at 0 and false.
void IngameManager::Reflect(engine::FieldVisitor& v) {
    v.Field("AITowerPos", AITowerPos);
    v.Field("PlayerTowerPos", PlayerTowerPos);
    v.Field("AICollisions", AICollisions);
    v.Field("PlayerCollisions", PlayerCollisions);
    v.Field("ALlCollision", ALlCollision);
    v.Field("aiDirectionPos", aiDirectionPos);
    v.Field("playerDirectionPos", playerDirectionPos);
    v.Field("_island", _island);
    v.Field("EnvorimentScriptable", EnvorimentScriptable);
    v.Field("bridges", bridges);
    v.Field("multiIsland", multiIsland);
    v.Field("multigameBridges", multigameBridges);
    v.Field("hexagon", hexagon);
    v.Field("rivalDifficulty", rivalDifficulty);
}

void IngameManager::Start() {
    PaintIslands();
    // Registered even when there was nothing to paint: the win rule must not depend on it.
    arena::RegisterLevelHandler(ArenaEvents::TowerDestroyed, EventHandler::Of(this, &IngameManager::TowerCrashed));
}

void IngameManager::PaintIslands() {
    ::EnvorimentScriptable* env = EnvorimentScriptable.get();
    if (!env || env->_floorMats.empty()) return;
    // Drawn once, before the loop, so all islands of a level share the same floor.
    const int r = engine::Random::Range(0, static_cast<int>(env->_floorMats.size()));
    engine::Material* m = env->_floorMats[r].get();
    for (auto& island : _island) {
        engine::MeshRenderer* renderer = island.Require();
        // A hexagon island has two material slots: the first keeps its present material and the
        // second takes the drawn floor. Other islands have their single material replaced.
        if (hexagon)
            renderer->SetSharedMaterials({renderer->sharedMaterial(), m});
        else
            renderer->SetSharedMaterial(m);
    }
}

void IngameManager::Update() {
    // Developer shortcut (--debug or the overlay on); deliberately ignores whether the level
    // already ended.
    if (Tandrix::Utility::DeveloperKeys::Pressed(engine::Key::S)) EventRunner::LevelSuccess();
}

void IngameManager::TowerCrashed(EventArgs* args) {
    // After the win, further falls neither count nor remove bridges.
    if (done) return;
    // The limit is read from the list as it stands now, which shrinks with each fall. Three
    // bridges joining three teams in a triangle: the first fall gives 1 against a limit of 2 and
    // removes two bridges; the second gives 2 against 0 and wins. The size is made signed before
    // subtracting, so an empty list gives -1 and does not wrap.
    ++towerDestroyed;
    // Counted before the fallen team's bridges are removed.
    if (towerDestroyed >= static_cast<int32_t>(multigameBridges.size()) - 1 && multiIsland) {
        engine::Haptics::Get().Light();
        EventRunner::LevelSuccess();
        done = true;
    }
    // A fall whose arguments name no team has still been counted above; it just leaves the bridge
    // list alone.
    auto* typed = dynamic_cast<EnemyTypeArgs*>(args);
    if (!typed) return;
    // A bridge goes when either of its two teams has fallen, since it then leads to a dead island.
    std::erase_if(multigameBridges, [&](const IslandSpecs& s) {
        for (size_t i = 0; i < s.EnemyTypes.size() && i < 2; ++i)
            if (s.EnemyTypes[i] == typed->value) return true;
        return false;
    });
}

BridgeControl* IngameManager::GetBridge(EnemyType type) {
    // A bridge named twice by a spec counts twice. Counted, then walked to the pick: rivals ask
    // for bridges all through a level, and a list per call would be a heap block each time.
    int count = 0;
    for (auto& spec : multigameBridges)
        for (EnemyType e : spec.EnemyTypes)
            if (e == type) ++count;
    if (count == 0) return nullptr;
    // Counts down over the matching entries only, as pick is decremented just when the type fits.
    // With three matches and a pick of 1, the first match lowers it to 0 and the second is
    // returned.
    int pick = engine::Random::Range(0, count);
    for (auto& spec : multigameBridges)
        for (EnemyType e : spec.EnemyTypes)
            if (e == type && pick-- == 0) return spec.bridge.get();
    return nullptr;
}

engine::Transform* IngameManager::GetDirectionMulti(const BridgeControl* bc, EnemyType enemyType) {
    for (auto& spec : multigameBridges) {
        // A null bridge must not match a spec whose own bridge reference is empty; it goes on to
        // the fallback.
        if (spec.bridge.get() != bc || !bc) continue;
        for (size_t i = 0; i < spec.EnemyTypes.size(); ++i)
            if (spec.EnemyTypes[i] == enemyType) return i < spec.directionRef.size() ? spec.directionRef[i].get() : nullptr;
    }
    // Also reached when the bridge is listed but does not name this team. A team that is named but
    // has no matching directionRef entry gets nullptr above instead.
    if (multigameBridges.empty() || multigameBridges.front().directionRef.empty()) return nullptr;
    return multigameBridges.front().directionRef[0].get();
}

engine::Transform* IngameManager::GetDirection(UnitType type, EnemyType enemyType) {
    if (type != UnitType::Enemy) return playerDirectionPos.get();
    // Element 2 is never read: the third computer team uses element 3.
    size_t index = enemyType == EnemyType::Enemy3 ? 3 : enemyType == EnemyType::Enemy2 ? 1 : 0;
    return index < aiDirectionPos.size() ? aiDirectionPos[index].get() : nullptr;
}

int32_t IngameManager::GetIndexOfPlayerBridge(const BridgeControl* tempBridgeControl) const {
    for (size_t i = 0; i < multigameBridges.size(); ++i)
        if (multigameBridges[i].bridge.get() == tempBridgeControl) return static_cast<int32_t>(i);
    // The same answer as for the first bridge, so a caller cannot tell an unlisted bridge from it.
    return 0;
}

// Affects this character alone: collisions are switched per pair, and the steps stay solid for
// everyone else.
void IngameManager::OpenForPlayer(engine::Collider& character) {
    for (auto& step : ALlCollision)
        if (engine::BoxCollider* c = step.get()) engine::Physics::IgnoreCollision(character, *c, true);
}

// Not a full reversal of OpenForPlayer: steps of the character's own side, and steps without a
// BrickPlacer, keep whatever state they had.
void IngameManager::CloseForPlayer(engine::Collider& character, UnitType type) {
    for (auto& step : ALlCollision) {
        engine::BoxCollider* c = step.get();
        if (!c) continue;
        BrickPlacer* placer = c->GetComponent<BrickPlacer>();
        // Only the side is compared: another computer team's step stays as it is.
        if (placer && placer->currentType != type) engine::Physics::IgnoreCollision(character, *c, false);
    }
}

// Unlike CloseForPlayer, this makes every registered step solid whichever side it belongs to.
void IngameManager::CloseForEnemy(engine::Collider& character) {
    for (auto& step : ALlCollision)
        if (engine::BoxCollider* c = step.get()) engine::Physics::IgnoreCollision(character, *c, false);
}
