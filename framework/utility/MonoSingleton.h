#pragma once
// Base of behaviours that must exist exactly once. Instance finds the behaviour in the loaded
// scenes, or makes a scene object "<type> (Singleton)" carrying a new one.
//
// The cached instance is a weak reference: once it is destroyed (or the application began
// quitting) the next access searches the scenes again.

#include <mutex>

#include "engine/core/Behaviour.h"
#include "engine/core/World.h"

namespace Tandrix::Utility {

template <class T>
class MonoSingleton : public engine::Behaviour {
public:
    static T* Instance() {
        // Recursive: a new instance's Awake may read Instance before this call returns.
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        engine::World& world = engine::World::Get();
        if (!m_Instance || m_ShuttingDown) m_Instance = world.FindObjectOfType<T>();
        if (!m_Instance) {
            engine::SceneObject* holder =
                world.CreateObject(engine::DemangledName(typeid(T)) + " (Singleton)");
            T* created = holder->AddComponent<T>();
            m_Instance = created;
            m_ShuttingDown = false;
            return created;
        }
        return m_Instance.get();
    }

    // The instance if one is loaded, never creating one (for callers that only look).
    static T* Existing() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!m_Instance || m_ShuttingDown) m_Instance = engine::World::Get().FindObjectOfType<T>();
        return m_Instance.get();
    }

    // True after the instance was destroyed or the application began quitting.
    static bool ShuttingDown() { return m_ShuttingDown; }

protected:
    // Derived behaviours that override these must call the base versions.
    void OnApplicationQuit() override { m_ShuttingDown = true; }
    void OnDestroy() override { m_ShuttingDown = true; }

private:
    static inline bool m_ShuttingDown = false;
    static inline std::recursive_mutex m_Lock;
    static inline engine::Ref<T> m_Instance;
};

}  // namespace Tandrix::Utility
