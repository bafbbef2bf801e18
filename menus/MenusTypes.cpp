/*
 * Gives the menus' components and data assets the names by which content files refer to them.
 * RegisterMenusTypes first makes sure the eases have names, since QXToggle and IncrementText both
 * expose an ease as a field, and then registers the types, each under its own class name. The
 * strings are a contract with the content: when a class is renamed, its string has to stay as it
 * is.
 */
#include "menus/MenusTypes.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/SceneObject.h"
#include "menus/ControlsPanel.h"
#include "menus/FPSText.h"
#include "menus/FailPanel.h"
#include "menus/FillPanel.h"
#include "menus/GamePanel.h"
#include "menus/IncrementText.h"
#include "menus/LoadingPanel.h"
#include "menus/LooneyToonsScript.h"
#include "menus/MenuManager.h"
#include "menus/QXButton.h"
#include "menus/QXToggle.h"
#include "menus/SafeArea.h"
#include "menus/SettingsManager.h"
#include "menus/SettingsPanel.h"
#include "menus/TutorialPanel.h"
#include "menus/WinPanel.h"

void RegisterMenusTypes() {
    // Other layers may have named the eases already; the names are the same either way.
    if (engine::EnumInfoOf<engine::Ease>().values.empty()) {
        // The list is built from Eases::Name, from 0 up to and including Curve. This relies on
        // Curve having the highest value; an ease numbered above it would get no name.
        std::vector<std::pair<std::string, engine::Ease>> eases;
        for (int i = 0; i <= static_cast<int>(engine::Ease::Curve); ++i)
            eases.emplace_back(std::string(engine::Eases::Name(static_cast<engine::Ease>(i))),
                               static_cast<engine::Ease>(i));
        engine::RegisterEnum<engine::Ease>("Ease", std::move(eases));
    }
    engine::RegisterType<PanelManager>("PanelManager");
    engine::RegisterType<MenuManager>("MenuManager");
    engine::RegisterType<GamePanel>("GamePanel");
    engine::RegisterType<FailPanel>("FailPanel");
    engine::RegisterType<WinPanel>("WinPanel");
    engine::RegisterType<SettingsManager>("SettingsManager");
    engine::RegisterType<SettingsPanel>("SettingsPanel");
    engine::RegisterType<QXButton>("QXButton");
    engine::RegisterType<QXToggle>("QXToggle");
    engine::RegisterType<IncrementText>("IncrementText");
    engine::RegisterType<FillPanel>("FillPanel");
    engine::RegisterType<SafeArea>("SafeArea");
    engine::RegisterType<FPSText>("FPSText");
    engine::RegisterType<LoadingPanel>("LoadingPanel");
    engine::RegisterType<LooneyToonsScript>("LooneyToonsScript");
    engine::RegisterType<TutorialPanel>("TutorialPanel");
    engine::RegisterType<ControlsPanel>("ControlsPanel");
    engine::RegisterType<KeyBindingRow>("KeyBindingRow");
}
