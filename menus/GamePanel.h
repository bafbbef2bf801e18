#pragma once
// The in-game panel: level texts, one currency counter per currency, the settings button and
// the on-screen joystick, which is shown only while a level is being played.

#include <cstdint>
#include <vector>

#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/events/EventArgs.h"
#include "menus/PanelManager.h"

class CurrencyUI;

class GamePanel : public PanelManager {
public:
    using CurrencyArgs = Tandrix::Managers::Events::CurrencyArgs;

    engine::Ref<engine::SceneObject> settingsButton;
    engine::Ref<engine::Text> levelText;      // optional: "Level " + 1-based level
    engine::Ref<engine::Text> nextLevelText;  // optional: the next level's 1-based number
    std::vector<engine::Ref<CurrencyUI>> currencyPanels;  // made at start-up; index = currency id
    engine::Ref<engine::Transform> currencyParent;
    engine::Ref<engine::FloatingJoystick> onScreenJoystick;
    // Optional: a filled image showing how much of the level's goal is done (ProgressChange).
    engine::Ref<engine::Image> progressFill;

    void Reflect(engine::FieldVisitor& v) override;

    void Initialize() override;

    // CurrencySpent and CurrencyEarned: redraw the counter of the currency.
    void SpendMoney(CurrencyArgs* cData);
    // LevelStart: the joystick shows.
    void Started(EventArgs* args);
    // LevelLoaded: texts, counters, settings button on, joystick hidden.
    void LevelLoaded(EventArgs* args);
    // ProgressChange (IntArgs, thousandths): the progress bar heads for the new share.
    void ProgressChanged(EventArgs* args);
    void Update() override;
    float progressTarget() const { return progressTarget_; }

    // The counter of a currency, or nullptr when there is none for that id.
    CurrencyUI* CounterOf(int32_t currencyId) const;

    // The running game's on-screen joystick (root manager -> menu manager -> game panel), or
    // nullptr before the manager scene is up: what a game's player steers with.
    static engine::FloatingJoystick* RunningJoystick();

private:
    void BuildCounters();
    float progressTarget_ = 0;
};
