#pragma once
// A runtime with a root manager, an event bus and a pool table of small brick templates, in a
// temporary profile folder. Characters are stand-ins that record what the arena asks of them.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "arena/ArenaCharacter.h"
#include "arena/ArenaEvents.h"
#include "arena/ArenaIds.h"
#include "arena/ArenaTypes.h"
#include "arena/CollectableController.h"
#include "arena/ColorChanger.h"
#include "engine/anim/AnimTypes.h"
#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Profile.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "framework/FrameworkTypes.h"
#include "framework/events/EventManager.h"
#include "framework/managers/MainManager.h"
#include "framework/utility/IdNames.h"
#include "services/PoolingManager.h"
#include "services/ServicesTypes.h"
#include "support/TempProfile.h"
#include "support/TestWorld.h"

namespace test {

using ArenaProfile = ::test::TempProfile;

// Tests set running and bridge to choose what the arena sees, and read the counters to learn what
// it asked for. Drop only counts and keeps the latest direction; no bricks move.
class TestCharacter : public engine::Behaviour, public ArenaCharacter {
public:
    bool running = true;
    int drops = 0;
    int resets = 0;
    engine::Vector3 lastDirection;
    BridgeControl* bridge = nullptr;
    bool IsRunning() const override { return running; }
    void Drop(engine::Vector3 direction, bool) override {
        ++drops;
        lastDirection = direction;
    }
    void ResetMovement() override { ++resets; }
    BridgeControl* ActiveBridge() const override { return bridge; }
};

// The order of the bases matters: the temporary profile is set up before the world and removed
// after it.
class ArenaTest : public ArenaProfile, public WorldTest {
protected:
    using EventTypes = Tandrix::Managers::Events::EventTypes;

    ArenaTest() {
        engine::SetConsoleLogging(false);
        engine::RegisterRenderTypes();
        engine::RegisterAnimTypes();
        engine::RegisterPhysicsTypes();
        engine::RegisterUiTypes();
        Tandrix::RegisterFrameworkTypes();
        Tandrix::RegisterServicesTypes();
        RegisterArenaTypes();

        blockMaterial = std::make_unique<engine::Material>();
        table = std::make_unique<Tandrix::Managers::ScriptablePooling>();
        engine::SceneObject* templates = Make("Templates");
        // With the parent inactive, the templates below it are inactive in the hierarchy too and
        // take no part in the scene themselves.
        templates->SetActive(false);
        // Every pool id, the framework's and the arena's, in table order.
        for (const auto& [name, i] : Tandrix::Managers::PoolIds().Entries()) {
            engine::SceneObject* t = world.CreateObject(name);
            t->transform().SetParent(&templates->transform());
            t->AddComponent<Tandrix::Managers::PoolElement>();
            // Id 3 and the ids from 7 up get the parts of a brick. The others, such as id 5, have
            // only their PoolElement.
            if (i == 3 || i >= 7) MakeBrickTemplate(*t);
            table->poolObjects.push_back({t, name, 2, true});
        }
        engine::SceneObject* root = Make("Main");
        pool = root->AddComponent<Tandrix::Managers::PoolingManager>();
        // The table, the parent and the manager's link to the pool are all set before Initialize,
        // which starts the managers. The bus is fetched after it.
        pool->poolingData = table.get();
        pool->poolParent = &Make("Pool")->transform();
        main = root->AddComponent<Tandrix::Managers::MainManager>();
        main->poolingManager.Set(pool);
        main->Initialize();
        bus = main->EventManager();
        // The root manager also asks for the level loader scene, which these tests do without.
        Frames(1);
        // Messages from the set-up are dropped, so a test that checks the log sees only its own.
        log.Clear();
    }

    // Builds what a collectable brick needs and sets the references between the components by
    // hand. The body is kinematic, so gravity does not move it. The two colours differ clearly, so
    // a test can tell which one is in use.
    static void MakeBrickTemplate(engine::SceneObject& t) {
        auto* body = t.AddComponent<engine::Rigidbody>();
        body->SetIsKinematic(true);
        auto* c = t.AddComponent<CollectableController>();
        c->rb = body;
        engine::SceneObject* block = engine::SceneObject::Create("Block", &t.transform());
        auto* r = block->AddComponent<engine::MeshRenderer>();
        block->AddComponent<engine::Animator>();
        auto* cc = block->AddComponent<ColorChanger>();
        cc->_meshRenderer = r;
        cc->mainColor = engine::Color(1, 0, 0, 1);
        cc->fallColor = engine::Color(0.2f, 0.2f, 0.2f, 1);
    }

    // Counts raises of a kind on the bus.
    int* Count(EventTypes type) {
        counters.push_back(std::make_unique<int>(0));
        int* n = counters.back().get();
        listeners.push_back(std::make_unique<Listener>(n));
        bus->Register(type, Tandrix::Managers::Events::EventHandler::Of(listeners.back().get(), &Listener::On));
        return n;
    }

    // Gives the object a tag and a collider. The object owns the collider, so the returned pointer
    // must not be deleted.
    engine::BoxCollider* Box(engine::SceneObject* o, bool trigger = false, const std::string& tag = "Untagged") {
        o->SetTag(tag);
        auto* b = o->AddComponent<engine::BoxCollider>();
        b->SetIsTrigger(trigger);
        return b;
    }

    int64_t Pulses(engine::HapticPulse k) { return engine::Haptics::Get().count(k); }

    // Adds to a counter it does not own. The bus holds the listener's address, which is why the
    // fixture keeps each one in its own allocation.
    struct Listener {
        explicit Listener(int* n) : n(n) {}
        void On(Tandrix::Managers::Events::EventArgs*) { ++*n; }
        int* n;
    };

    std::unique_ptr<engine::Material> blockMaterial;
    std::unique_ptr<Tandrix::Managers::ScriptablePooling> table;
    std::vector<std::unique_ptr<int>> counters;
    std::vector<std::unique_ptr<Listener>> listeners;
    Tandrix::Managers::PoolingManager* pool = nullptr;
    Tandrix::Managers::MainManager* main = nullptr;
    Tandrix::Managers::Events::EventManager* bus = nullptr;
};

}  // namespace test
