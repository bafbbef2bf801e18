/*
 * Shows on the poles how much of a bridge each side has captured and answers where its ends and
 * gates are. Start links each step back to the bridge, and a step that gets completed calls
 * CheckCaptureAmount through that link. The count is turned into two material values by
 * multiplyamount, the share of one step, which Start must have set before.
 */
#include "arena/BridgeControl.h"

#include <stdexcept>

#include "arena/ArenaEvents.h"
#include "arena/ArenaServices.h"
#include "arena/BrickPlacer.h"
#include "arena/IngameManager.h"
#include "engine/physics/Physics.h"

using namespace Tandrix::Managers::Events;

void BridgeControl::TypeGate::Reflect(engine::FieldVisitor& v) {
    v.Field("EnemyTypes", EnemyTypes);
    v.Field("EnterancePos", EnterancePos);
    v.Field("ExitPos", ExitPos);
    v.Field("towerPos", towerPos);
}

void BridgeControl::Reflect(engine::FieldVisitor& v) {
    v.Field("Enterence", Enterence);
    v.Field("Exit", Exit);
    v.Field("_placers", _placers);
    v.Field("poles", poles);
    v.Field("GateInfos", GateInfos);
}

void BridgeControl::Start() {
    IngameManager* manager = IngameManager::Instance();
    if (manager && manager->multiIsland)
        arena::RegisterLevelHandler(ArenaEvents::ResetCollision, EventHandler::Of(this, &BridgeControl::ResetCollision));
    for (auto& p : _placers) p->_bridgeControl = this;
    // Ten steps give 0.1 each; a bridge without steps gets 0 instead of a division by zero.
    multiplyamount = _placers.empty() ? 0.0f : 1.0f / static_cast<float>(_placers.size());
    // The same values CheckCaptureAmount gives when neither side owns a step.
    ColorPole1(0);
    ColorPole2(1);
}

int32_t BridgeControl::GetGateInfo(EnemyType type) const {
    for (size_t i = 0; i < GateInfos.size(); ++i)
        if (GateInfos[i].EnemyTypes == type) return static_cast<int32_t>(i);
    // No match also gives 0, so a caller cannot tell it from a match at the first gate, and with
    // an empty list 0 is not a valid index.
    return 0;
}

engine::Transform* BridgeControl::GetEnterence(FloorType floorType) const {
    return floorType == FloorType::Enemy ? Exit.get() : Enterence.get();
}

engine::Transform* BridgeControl::GetExit(FloorType floorType) const {
    return floorType == FloorType::Enemy ? Enterence.get() : Exit.get();
}

void BridgeControl::CheckCaptureAmount() {
    int a = 0, b = 0;
    for (auto& ref : _placers) {
        const BrickPlacer* p = ref.get();
        if (!p) continue;
        if (p->currentType == UnitType::Player) ++a;
        if (p->currentType == UnitType::Enemy) ++b;
    }
    // The player's value grows from 0 and the enemy's shrinks from 1: with ten steps, three for
    // the player and two for the enemy, the poles get 0.3 and 0.8.
    ColorPole1(multiplyamount * static_cast<float>(a));
    ColorPole2(1.0f - multiplyamount * static_cast<float>(b));
}

void BridgeControl::ColorPole1(float paintamount) {
    for (auto& pole : poles)
        if (engine::Material* m = pole.Require()->material()) m->SetFloat("_PlayerAmount", paintamount);
}

void BridgeControl::ColorPole2(float paintamount2) {
    for (auto& pole : poles)
        if (engine::Material* m = pole.Require()->material()) m->SetFloat("_EnemyAmount", paintamount2);
}

void BridgeControl::ResetCollision(EventArgs* args) {
    auto* typed = dynamic_cast<CollisionArgs*>(args);
    engine::Collider* character = typed ? typed->value.get() : nullptr;
    // Arguments of another type, or a collider that is gone, end the call with nothing changed.
    if (!character) return;
    for (auto& ref : _placers) {
        BrickPlacer* p = ref.get();
        engine::Collider* step = p ? p->GetComponent<engine::Collider>() : nullptr;
        // Passing false makes the pair collide again, undoing an earlier ignore for this character
        // only.
        if (step) engine::Physics::IgnoreCollision(*character, *step, false);
    }
}

void BridgeControl::FIXINFOS() {
    // Checked before the first write, so a short list is left untouched.
    if (GateInfos.size() < 2)
        throw std::out_of_range("BridgeControl::FIXINFOS on " + sceneObject().name + " needs two GateInfos, it has " +
                                std::to_string(GateInfos.size()));
    GateInfos[0].EnterancePos = Enterence;
    GateInfos[0].ExitPos = Exit;
    GateInfos[1].EnterancePos = Exit;
    GateInfos[1].ExitPos = Enterence;
}
