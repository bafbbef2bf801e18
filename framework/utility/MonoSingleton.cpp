/*
 * The parts of MonoSingleton that do not depend on its template parameter; both ask the current
 * World.
 */
#include "framework/utility/MonoSingleton.h"

#include "engine/core/WorldAccess.h"

namespace Tandrix::Utility::detail {

engine::SceneObject* CreateSingletonHolder(const std::type_info& type) {
    return engine::CreateObject(engine::CurrentWorld(), engine::DemangledName(type) + " (Singleton)");
}

bool CurrentWorldQuitting() {
    return engine::IsQuitting(engine::CurrentWorld());
}

}  // namespace Tandrix::Utility::detail
