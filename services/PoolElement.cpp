#include "services/PoolElement.h"

#include <stdexcept>

#include "framework/managers/MainManager.h"
#include "services/PoolingManager.h"

namespace Tandrix::Managers {

void PoolElement::Initialize(bool gBackOnDisable, PoolID id) {
    goBackOnDisable = gBackOnDisable;
    poolId = id;
}

PoolingManager* PoolElement::Manager() const {
    if (PoolingManager* m = manager_.get()) return m;
    // Copies made outside the pool (placed in a scene, copied from a copy) use the game's pool.
    if (MainManager* root = MainManager::Existing()) return root->PoolingManager().As<PoolingManager>();
    return nullptr;
}

void PoolElement::GoBackToPool() {
    PoolingManager* m = Manager();
    if (!m)
        throw std::logic_error("PoolElement on " + sceneObject().name + ": no PoolingManager to return " +
                               DescribePoolId(poolId) + " to");
    m->GoBackToPool(this);
}

void PoolElement::Deactivator() {
    sceneObject().SetActive(false);
}

void PoolElement::OnDisable() {
    if (!isApplicationQuitting && goBackOnDisable) GoBackToPool();
}

void PoolElement::OnApplicationQuit() {
    isApplicationQuitting = true;
}

void PoolElement::OnTransformParentChanged() {
    PoolingManager* m = Manager();
    if (!m) return;
    engine::Transform* parent = transform().parent();
    // No parent at all counts as having left the pool parent.
    if (!parent || parent != m->poolParent.get()) m->PoolElementParentChanged(this);
}

}  // namespace Tandrix::Managers
