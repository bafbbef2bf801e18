#pragma once
// Raise helpers over the root manager's bus, so that callers need not build argument records.
// Each takes the bus at the moment of the call; before the bus exists a raise does nothing.

#include <cstdint>

#include "framework/events/EventArgs.h"
#include "framework/events/EventTypes.h"

namespace Tandrix::Managers::Events {

class EventManager;

class EventRunner {
public:
    // The root manager's bus, or nullptr before it exists.
    static EventManager* Bus();
    // Raises any kind, the framework's or a game's, on the root manager's bus.
    static void Raise(EventTypes kind, EventArgs* args = nullptr);

    static void LevelStart();  // IntArgs with the stored "Level"
    static void LevelFail();
    static void LevelSuccess();
    static void LevelRestart();
    static void LevelFinish();
    static void ChangeVibMode(bool vibModeOn);
    static void EarnCurrency(int32_t currencyId, int32_t amount, bool addIncrementally);
    // Raises CurrencySpent when the currency's amount is at least `amount` (an equal amount is
    // enough) and returns true; otherwise raises nothing and returns false. The amount itself is
    // changed by the currency table's handler. False without a bus or a currency table; throws
    // std::out_of_range for an id outside the table.
    static bool SpendCurrency(int32_t currencyId, int32_t amount, bool incremental);
    static void LoadSceneStart(bool levelFinish);
    static void LoadSceneFinish();
    static void Stationary(Vector3Args* args);
    static void HoldStart(Vector3Args* args);
    static void HoldFinish(Vector3Args* args);
    // IntArgs: how much of the level's goal is done, in thousandths (the HUD's progress bar).
    static void ProgressChange(IntArgs* args);
};

}  // namespace Tandrix::Managers::Events
