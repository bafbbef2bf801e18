#pragma once
// Managers that exist in name only: the shop asset, the remote configuration made with the root
// manager, and the utility manager that nothing creates.

#include "engine/core/SceneObject.h"

namespace Tandrix::Managers {

class ShopManager : public engine::Asset {};

class RemoteConfigManager {};

class UtilityManager {
public:
    void Initialize() {}
};

}  // namespace Tandrix::Managers
