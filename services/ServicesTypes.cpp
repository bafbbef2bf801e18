/*
 * Ties the names used in content to the C++ types behind them: enumerations first, then components
 * and data assets.
 */
#include "services/ServicesTypes.h"

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "services/AssetManager.h"
#include "services/HapticController.h"
#include "services/PlayerPrefsManager.h"
#include "services/PoolElement.h"
#include "services/PoolingManager.h"
#include "services/RemoteConfigGetter.h"
#include "services/ScriptablePooling.h"
#include "services/ScriptableVariable.h"

namespace Tandrix {

void RegisterServicesTypes() {
    using namespace Tandrix::Managers;
    using namespace Tandrix::Variables;
    RegisterPoolIdEnum();
    // The text is the name content uses for the value, and that name doubles as the record's
    // stored-settings key, so changing it affects both.
    engine::RegisterEnum<PrefStringID>("PrefStringID", {{"string1", PrefStringID::string1}});
    engine::RegisterEnum<PrefFloatID>("PrefFloatID", {{"float1", PrefFloatID::float1}});
    engine::RegisterEnum<PrefIntID>("PrefIntID", {{"int1", PrefIntID::int1}});

    engine::RegisterType<PoolingManager>("PoolingManager");
    engine::RegisterType<PoolElement>("PoolElement");
    engine::RegisterType<ScriptablePooling>("ScriptablePooling");
    engine::RegisterType<PlayerPrefsManager>("PlayerPrefsManager");
    engine::RegisterType<AssetManager>("AssetManager");
    // Only the concrete kinds are listed; their shared base ScriptableVariable has no entry, so a
    // new kind needs its own line here.
    engine::RegisterType<BoolVariable>("BoolVariable");
    engine::RegisterType<FloatVariable>("FloatVariable");
    engine::RegisterType<IntVariable>("IntVariable");
    engine::RegisterType<RemoteConfigGetter>("RemoteConfigGetter");
    engine::RegisterType<HapticController>("HapticController");
}

}  // namespace Tandrix
