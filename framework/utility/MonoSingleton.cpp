#include "framework/utility/MonoSingleton.h"

#include "engine/core/World.h"

namespace Tandrix::Utility::detail {

engine::SceneObject* CreateSingletonHolder(const std::type_info& type) {
    return engine::World::Get().CreateObject(engine::DemangledName(type) + " (Singleton)");
}

}  // namespace Tandrix::Utility::detail
