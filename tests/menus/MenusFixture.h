/*
 * Puts together the few objects a menu test needs and leaves it to the test to initialise them and
 * to run time. The constructor links the bus, settings and canvas to one root object, the helpers
 * hang panels and children under the canvas, and the event recorder listens on that same bus.
 * Assets made here belong to the fixture, while scene objects belong to the world.
 */
#pragma once
// A runtime with a root manager whose bus exists (the full start-up is not run), game settings,
// the switches asset, a temporary profile and a portrait screen; helpers build small panels.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Profile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTypes.h"
#include "framework/FrameworkTypes.h"
#include "framework/events/EventManager.h"
#include "framework/managers/MainManager.h"
#include "menus/MenusTypes.h"
#include "menus/SettingsManager.h"
#include "support/TempProfile.h"
#include "support/TestWorld.h"

namespace menutest {
using ::test::TempProfile;


using Tandrix::Managers::Events::EventArgs;
using Tandrix::Managers::Events::EventHandler;
using Tandrix::Managers::Events::EventManager;
using Tandrix::Managers::Events::EventTypes;

// Bases are constructed in the order listed and destroyed in reverse, so the temporary profile
// exists before the world and outlasts it.
class MenusTest : public TempProfile, public test::WorldTest {
protected:
    MenusTest() {
        engine::RegisterUiTypes();
        Tandrix::RegisterFrameworkTypes();
        RegisterMenusTypes();
        engine::Screen::SetResolution(1080, 1920);
        engine::SceneObject* rootObj = Make("Root");
        root = rootObj->AddComponent<Tandrix::Managers::MainManager>();
        // The tests start the parts themselves; the root manager's own start-up stays off.
        root->SetEnabled(false);
        root->eventManager = std::make_unique<EventManager>();
        root->eventManager->Initialize();
        gameSettings = MakeAsset<Tandrix::Managers::EditorGameSettings>();
        root->editorGameSettings = gameSettings;
        settings = MakeAsset<SettingsManager>();
        root->settingsManager.Set(settings);
        canvasObj = Make("Canvas");
        canvasObj->AddComponent<engine::Canvas>();
    }

    template <class T>
    T* MakeAsset() {
        // Assets made in code pass through no loader, so the type information is set by hand. The
        // fixture keeps ownership, and the returned pointer is valid until the fixture is
        // destroyed.
        auto a = std::make_unique<T>();
        a->SetTypeInfo(&engine::TypeInfoOf<T>());
        T* raw = a.get();
        assets.push_back(std::move(a));
        return raw;
    }

    EventManager& Bus() { return *root->eventManager; }

    // A panel object with a rectangle and a panel group under the canvas.
    template <class P>
    P* Panel(const std::string& name, engine::Transform* parent = nullptr) {
        // Without a parent the panel goes directly under the canvas. P is added last, so the
        // rectangle and group are already there when it is.
        engine::SceneObject* o = engine::SceneObject::Create(name, parent ? parent : &canvasObj->transform());
        o->AddComponent<engine::RectTransform>();
        o->AddComponent<engine::CanvasGroup>();
        return o->AddComponent<P>();
    }
    engine::SceneObject* Child(const std::string& name, engine::Transform* parent) {
        engine::SceneObject* o = engine::SceneObject::Create(name, parent);
        o->AddComponent<engine::RectTransform>();
        return o;
    }

    std::vector<std::unique_ptr<engine::Asset>> assets;
    Tandrix::Managers::MainManager* root = nullptr;
    Tandrix::Managers::EditorGameSettings* gameSettings = nullptr;
    SettingsManager* settings = nullptr;
    engine::SceneObject* canvasObj = nullptr;
};

// Records the kinds raised on the bus, in order.
class EventLog {
public:
    explicit EventLog(EventManager& bus, std::vector<EventTypes> kinds) {
        // One recorder at a time: a newer one takes over the shared pointer, and destroying either
        // clears it. The handlers stay on the bus afterwards and do nothing while the pointer is
        // null.
        current() = this;
        for (EventTypes k : kinds) {
            kinds_.push_back(k);
            bus.Register(k, HandlerFor(k));
        }
    }
    ~EventLog() { current() = nullptr; }
    std::vector<std::string> seen;
    static EventLog*& current() {
        static EventLog* c = nullptr;
        return c;
    }

private:
    // The callback is not told which kind was raised, so the kind is built into the function
    // itself: each K has its own.
    template <int K>
    static void On(EventArgs*) {
        if (current()) current()->seen.push_back(Tandrix::Managers::Events::EventTypeName(static_cast<EventTypes>(K)));
    }
    // Turns a runtime kind into a compile-time one by comparing it with every K in turn. For kind
    // 2 only the K = 2 term assigns, giving On<2>; with no match the handler stays empty.
    template <int... K>
    static EventHandler Pick(EventTypes k, std::integer_sequence<int, K...>) {
        EventHandler h;
        ((static_cast<int>(k) == K ? (h = EventHandler::Of(&On<K>), 0) : 0), ...);
        return h;
    }
    // The sequence runs from 0 to kFirstGameEventKind - 1, so kinds from that value upwards get an
    // empty handler and are not recorded.
    static EventHandler HandlerFor(EventTypes k) {
        return Pick(k, std::make_integer_sequence<int, Tandrix::Managers::Events::kFirstGameEventKind>{});
    }
    std::vector<EventTypes> kinds_;
};

}  // namespace menutest
