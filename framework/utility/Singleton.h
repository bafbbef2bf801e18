#pragma once
// Base of scene behaviours looked up by type. Unlike MonoSingleton it never creates anything:
// Instance is null when no such behaviour is loaded. A destroyed cached instance counts as none.

#include <mutex>

#include "engine/core/Behaviour.h"
#include "engine/core/World.h"

namespace Tandrix::Utility {

template <class T>
class Singleton : public engine::Behaviour {
public:
    static T* Instance() {
        std::lock_guard<std::recursive_mutex> lock(_lock);
        if (!_instance) _instance = engine::World::Get().FindObjectOfType<T>();
        return _instance.get();
    }

private:
    static inline std::recursive_mutex _lock;
    static inline engine::Ref<T> _instance;
};

}  // namespace Tandrix::Utility
