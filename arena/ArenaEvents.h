#pragma once
// The arena's own event kinds on the framework's bus, and the helpers that raise them. The
// numbers follow the framework's kinds and never change: handlers and traces key on them.

#include "arena/ArenaEnums.h"
#include "framework/events/EventArgs.h"
#include "framework/events/EventTypes.h"

namespace ArenaEvents {
using Tandrix::Managers::Events::EventTypes;

inline constexpr EventTypes getinturret{19};
inline constexpr EventTypes TowerDestroyed{20};  // EnemyTypeArgs: whose castle fell
inline constexpr EventTypes Blackout{21};
inline constexpr EventTypes Colorize{22};
inline constexpr EventTypes CheckWays{23};
inline constexpr EventTypes CastleCrash{24};
inline constexpr EventTypes HealStart{25};
inline constexpr EventTypes Healdone{26};
inline constexpr EventTypes BridgeView{27};      // IntArgs: the bridge area's view angle
inline constexpr EventTypes ResetCollision{28};  // CollisionArgs: the collider to restore
}  // namespace ArenaEvents

using EnemyTypeArgs = Tandrix::Managers::Events::EnumArgs<EnemyType>;

// Raise helpers over the root manager's bus; before the bus exists a raise does nothing.
class ArenaEventRunner {
public:
    static void TowerDetroyed(EnemyTypeArgs* args);
    static void Blackout();
    static void Colorize();
    static void CheckWays();
    static void CastleCrash();
    static void HealStarted();
    static void HealDone();
    static void BridgeView(Tandrix::Managers::Events::IntArgs* args);
    static void ResetCollision(Tandrix::Managers::Events::CollisionArgs* args);
};
