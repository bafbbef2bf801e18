#pragma once
// Carried by every pooled template: remembers the copy's pool and puts the copy back in its queue
// when the copy is deactivated (for pools whose table entry asks for it).

#include "engine/core/Behaviour.h"
#include "services/PoolID.h"

namespace Tandrix::Managers {

class PoolingManager;

class PoolElement : public engine::Behaviour {
public:
    PoolID poolId = PoolID::Currency;
    bool goBackOnDisable = false;
    bool isApplicationQuitting = false;

    PoolID PoolId() const { return poolId; }
    void SetPoolId(PoolID id) { poolId = id; }

    void Initialize(bool gBackOnDisable, PoolID id);
    // Hands the copy back to its queue; throws std::logic_error when there is no pool to take it.
    void GoBackToPool();
    // For authored content (animation events, delayed calls) that ends an effect.
    void Deactivator();

    // The manager that made this copy, else the root manager's pool; nullptr when neither exists.
    PoolingManager* Manager() const;

    void OnDisable() override;
    void OnApplicationQuit() override;
    void OnTransformParentChanged() override;
    // Nothing is authored: the manager sets the identifier and the return flag on each copy.
    void Reflect(engine::FieldVisitor&) override {}

private:
    friend class PoolingManager;
    engine::Ref<PoolingManager> manager_;
};

}  // namespace Tandrix::Managers
