/*
 * Gives the arena's event kinds, pools and sounds their names in the framework's lists, and
 * forwards each raise helper to the event runner under one fixed kind. Handlers find a record's
 * type with dynamic_cast, so a kind and the type of its record have to change together.
 */
#include "arena/ArenaIds.h"

#include "arena/ArenaEvents.h"
#include "framework/events/EventRunner.h"

using Tandrix::Managers::DeclarePoolId;
using Tandrix::Managers::DeclareSound;
using Tandrix::Managers::Events::CollisionArgs;
using Tandrix::Managers::Events::DeclareEventKind;
using Tandrix::Managers::Events::EventRunner;
using Tandrix::Managers::Events::IntArgs;

void DeclareArenaIds() {
    DeclareEventKind(ArenaEvents::getinturret, "getinturret");
    DeclareEventKind(ArenaEvents::TowerDestroyed, "TowerDestroyed");
    DeclareEventKind(ArenaEvents::Blackout, "Blackout");
    DeclareEventKind(ArenaEvents::Colorize, "Colorize");
    DeclareEventKind(ArenaEvents::CheckWays, "CheckWays");
    DeclareEventKind(ArenaEvents::CastleCrash, "CastleCrash");
    DeclareEventKind(ArenaEvents::HealStart, "HealStart");
    DeclareEventKind(ArenaEvents::Healdone, "Healdone");
    DeclareEventKind(ArenaEvents::BridgeView, "BridgeView");
    DeclareEventKind(ArenaEvents::ResetCollision, "ResetCollision");

    DeclarePoolId(ArenaPools::WaterFX, "WaterFX");
    DeclarePoolId(ArenaPools::BrickEnemy, "BrickEnemy");
    DeclarePoolId(ArenaPools::BrickEnemy1, "BrickEnemy1");
    DeclarePoolId(ArenaPools::BricklEnemy2, "BricklEnemy2");

    DeclareSound(ArenaSounds::Collect, "Collect");
    DeclareSound(ArenaSounds::Put, "Put");
    DeclareSound(ArenaSounds::Throw, "Throw");
    DeclareSound(ArenaSounds::CastleHit, "CastleHit");
    DeclareSound(ArenaSounds::CastleFall, "CastleFall");
    DeclareSound(ArenaSounds::KnockDown, "KnockDown");
    DeclareSound(ArenaSounds::Splash, "Splash");
}

// The value in args is the fallen castle's EnemyType. BackpackController::CastleCrash compares it
// with the castle it is throwing at and stops on a match.
void ArenaEventRunner::TowerDetroyed(EnemyTypeArgs* args) {
    EventRunner::Raise(ArenaEvents::TowerDestroyed, args);
}
void ArenaEventRunner::Blackout() {
    EventRunner::Raise(ArenaEvents::Blackout);
}
void ArenaEventRunner::Colorize() {
    EventRunner::Raise(ArenaEvents::Colorize);
}
void ArenaEventRunner::CheckWays() {
    EventRunner::Raise(ArenaEvents::CheckWays);
}
void ArenaEventRunner::CastleCrash() {
    EventRunner::Raise(ArenaEvents::CastleCrash);
}
// Brings up the heal view through ArenaCameraViews. That view is left again on Healdone, so each
// start needs a later HealDone.
void ArenaEventRunner::HealStarted() {
    EventRunner::Raise(ArenaEvents::HealStart);
}
void ArenaEventRunner::HealDone() {
    EventRunner::Raise(ArenaEvents::Healdone);
}
// The angle travels as content stores it, not as a yaw: 30 raised here becomes a yaw of 15 in
// ArenaCameraViews::BridgeView.
void ArenaEventRunner::BridgeView(IntArgs* args) {
    EventRunner::Raise(ArenaEvents::BridgeView, args);
}
void ArenaEventRunner::ResetCollision(CollisionArgs* args) {
    EventRunner::Raise(ArenaEvents::ResetCollision, args);
}
