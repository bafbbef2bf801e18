/*
 * Reaches the root manager's services for arena code, treating a missing pool as an error and a
 * missing bus as nothing to do.
 */
#include "arena/ArenaServices.h"

#include <stdexcept>
#include <string>

#include "framework/events/EventManager.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"

namespace arena {

using namespace Tandrix::Managers;

PoolingManager& Pool(const char* who) {
    MainManager* root = MainManager::Existing();
    // A missing root and a root without a pool both give null here, so one check covers them.
    PoolingManager* pool = root ? root->PoolingManager().As<PoolingManager>() : nullptr;
    if (!pool) throw std::runtime_error(std::string(who) + ": there is no PoolingManager on the root manager");
    return *pool;
}

void RegisterLevelHandler(Events::EventTypes type, const Events::EventHandler& handler) {
    if (Events::EventManager* bus = Events::EventRunner::Bus()) bus->Register(type, handler, true);
}

}  // namespace arena
