#pragma once
// Base of behaviours that must exist exactly once. Instance finds the behaviour in the loaded
// scenes, or makes a scene object "<type> (Singleton)" carrying a new one.
//
// The cached instance is a weak reference: once it is destroyed (or the application began
// quitting) the next access searches the scenes again. The stop belongs to the instance that
// stopped: once that one is gone, a live instance found in a runtime that is not quitting (a new
// runtime, a reloaded scene) is cached again, so lookups do not search every time from then on.
// Everything runs on the game's one thread; a new instance's Awake may read Instance before the
// call that made it returns (it then finds the new instance in the scene).

#include <typeinfo>

#include "engine/core/Behaviour.h"
#include "engine/core/Find.h"

namespace Tandrix::Utility {

namespace detail {
// A new scene object "<type> (Singleton)" in the current World's active scene.
engine::SceneObject* CreateSingletonHolder(const std::type_info& type);
// True while the current World runs its quit.
bool CurrentWorldQuitting();
}  // namespace detail

template <class T>
class MonoSingleton : public engine::Behaviour {
public:
    static T* Instance() {
        Lookup();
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
        Lookup();
        return m_Instance.get();
    }

    // True after the instance was destroyed or the application began quitting.
    static bool ShuttingDown() { return m_ShuttingDown; }

protected:
    // Derived behaviours that override these must call the base versions.
    void OnApplicationQuit() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    void Stop() {
        m_ShuttingDown = true;
        m_Stopped = static_cast<T*>(this);
    }

    static void Lookup() {
        if (m_Instance && !m_ShuttingDown) return;
        m_Instance = engine::FindObjectOfType<T>();
        if (m_ShuttingDown && m_Instance && !m_Stopped && !detail::CurrentWorldQuitting()) m_ShuttingDown = false;
    }

    static inline bool m_ShuttingDown = false;
    static inline engine::Ref<T> m_Instance;
    static inline engine::Ref<T> m_Stopped;  // the instance that stopped last
};

}  // namespace Tandrix::Utility
