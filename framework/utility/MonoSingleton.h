#pragma once
// Base of behaviours that must exist exactly once. Instance finds the behaviour in the loaded
// scenes, or makes a scene object "<type> (Singleton)" carrying a new one.
//
// The cached instance is a weak reference: once it is destroyed (or the application began
// quitting) the next access searches the scenes again. Everything runs on the game's one thread;
// a new instance's Awake may read Instance before the call that made it returns (it then finds
// the new instance in the scene).

#include <typeinfo>

#include "engine/core/Behaviour.h"
#include "engine/core/Find.h"

namespace Tandrix::Utility {

namespace detail {
// A new scene object "<type> (Singleton)" in the current World's active scene.
engine::SceneObject* CreateSingletonHolder(const std::type_info& type);
}  // namespace detail

template <class T>
class MonoSingleton : public engine::Behaviour {
public:
    static T* Instance() {
        if (!m_Instance || m_ShuttingDown) m_Instance = engine::FindObjectOfType<T>();
        if (!m_Instance) {
            T* created = detail::CreateSingletonHolder(typeid(T))->template AddComponent<T>();
            m_Instance = created;
            m_ShuttingDown = false;
            return created;
        }
        return m_Instance.get();
    }

    // The instance if one is loaded, never creating one (for callers that only look).
    static T* Existing() {
        if (!m_Instance || m_ShuttingDown) m_Instance = engine::FindObjectOfType<T>();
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
    static inline engine::Ref<T> m_Instance;
};

}  // namespace Tandrix::Utility
