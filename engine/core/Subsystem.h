#pragma once
// The base of every layer above core that takes part in the frame (physics, tweens, input, the
// stored settings, ...). One per World, made on first use by GetSystem. Kept apart from World.h
// so that a subsystem's header (and its static access) does not pull the whole runtime into
// its users.

#include <memory>
#include <typeindex>
#include <typeinfo>

namespace engine {

class Behaviour;
class SceneObject;
class Subsystem;
class World;

// The current World, for code that does not include World.h: World::Get(), which throws
// std::logic_error when none exists.
World& CurrentWorld();

namespace detail {
Subsystem* FindSystem(const World& world, std::type_index type);
Subsystem& AddSystem(World& world, std::type_index type, std::unique_ptr<Subsystem> system);
}  // namespace detail

// The world's subsystem of type S, or nullptr when it has not been made yet.
template <class S>
S* FindSystem(const World& world) {
    return static_cast<S*>(detail::FindSystem(world, std::type_index(typeid(S))));
}
// The world's subsystem of type S, made on first use (S is constructed from the World&).
template <class S>
S& GetSystem(World& world) {
    if (S* s = FindSystem<S>(world)) return *s;
    return static_cast<S&>(detail::AddSystem(world, std::type_index(typeid(S)), std::make_unique<S>(world)));
}

// A layer above core that takes part in the frame. Phases run in ascending Order().
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual int Order() const { return 0; }
    virtual void OnInput() {}
    virtual void OnFixedStep(float /*dt*/) {}
    virtual void OnAfterUpdate() {}      // after routines: tweens, timer streams
    virtual void OnAfterLateUpdate() {}  // scene loads and unloads completing
    virtual void OnEndOfFrame() {}       // stored settings flush
    virtual void OnRender() {}
    virtual void OnQuit() {}
    // A scene object is being destroyed (before its components go).
    virtual void OnObjectDestroyed(SceneObject&) {}
    // A behaviour has just been disabled (after its OnDisable), also on deactivation and destruction.
    virtual void OnBehaviourDisabled(Behaviour&) {}
};

}  // namespace engine
