#pragma once
// Base of scene behaviours looked up by type. Unlike MonoSingleton it never creates anything:
// Instance is null when no such behaviour is loaded. A destroyed cached instance counts as none.

#include "engine/core/Behaviour.h"
#include "engine/core/Find.h"

namespace Tandrix::Utility {

template <class T>
class Singleton : public engine::Behaviour {
public:
    static T* Instance() {
        if (!_instance) _instance = engine::FindObjectOfType<T>();
        return _instance.get();
    }

private:
    static inline engine::Ref<T> _instance;
};

}  // namespace Tandrix::Utility
