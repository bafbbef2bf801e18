/*
 * Turns follow and look-at targets into a camera pose and keeps the list from which the live
 * camera is picked. Enabling a camera takes a new sequence number, requests a snap and joins the
 * registry; disabling leaves it. UpdateState moves the transform and fills state_, so the pose
 * State() returns is as old as the last update.
 */
#include "engine/vcam/VirtualCamera.h"
#include "engine/core/Subsystem.h"

#include <algorithm>

namespace engine {

void VirtualCamera::Reflect(FieldVisitor& v) {
    v.Field("priority", priority);
    v.Field("follow", follow);
    v.Field("lookAt", lookAt);
    v.Field("followOffset", followOffset);
    v.Field("followSpace", followSpace);
    v.Field("damping", damping);
    v.Field("fieldOfView", fieldOfView);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
}

void VirtualCamera::OnEnable() {
    auto& reg = GetSystem<VirtualCameraRegistry>(CurrentWorld());
    activation_ = reg.NextSequence();
    snap_ = true;
    reg.Add(*this);
}

void VirtualCamera::OnDisable() {
    // The lookup may yield null, in which case there is no list to leave.
    if (auto* reg = FindSystem<VirtualCameraRegistry>(CurrentWorld())) reg->Remove(*this);
}

void VirtualCamera::UpdateState(float dt) {
    Transform& t = transform();
    Vector3 pos = t.position();
    if (Transform* target = follow.get()) {
        Vector3 offset =
            followSpace == FollowSpace::Target ? target->rotation() * followOffset : followOffset;
        Vector3 want = target->position() + offset;
        // A pending snap lands on the target even when dt is 0; without one, a dt of 0 or less
        // holds the position. Both clear the velocity, so later damping starts from rest.
        if (snap_ || dt <= 0.0f) {
            pos = snap_ ? want : pos;
            velocity_ = {};
        } else {
            for (int i = 0; i < 3; ++i)
                pos[i] = damping[i] > 0.0f ? Mathf::SmoothDamp(pos[i], want[i], velocity_[i], damping[i], dt)
                                           : want[i];
        }
    }
    Quaternion rot = t.rotation();
    if (Transform* aim = lookAt.get()) {
        // Aims from the position just computed, not the transform's old one. Closer than about
        // 0.00001 units there is no usable direction, so the rotation stays.
        Vector3 d = aim->position() - pos;
        if (d.sqrMagnitude() > 1e-10f) rot = Quaternion::LookRotation(d);
    }
    snap_ = false;
    if (pos != t.position() || rot != t.rotation()) t.SetPositionAndRotation(pos, rot);
    state_.position = pos;
    state_.rotation = rot;
    state_.fieldOfView = fieldOfView;
    state_.nearClipPlane = nearClipPlane;
    state_.farClipPlane = farClipPlane;
}

// ---- registry -----------------------------------------------------------------------------------

void VirtualCameraRegistry::Add(VirtualCamera& c) {
    for (auto& r : cameras_)
        if (r.get() == &c) return;
    cameras_.emplace_back(&c);
}

void VirtualCameraRegistry::Remove(VirtualCamera& c) {
    // Entries whose camera has been destroyed are swept out in the same pass.
    std::erase_if(cameras_, [&](const Ref<VirtualCamera>& r) { return !r || r.get() == &c; });
}

VirtualCamera* VirtualCameraRegistry::Live() const {
    VirtualCamera* best = nullptr;
    for (auto& r : cameras_) {
        VirtualCamera* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // With priority 10 at sequences 3 and 5 and priority 5 at sequence 9, the camera with
        // sequence 5 wins.
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activationSequence() > best->activationSequence()))
            best = c;
    }
    return best;
}

}  // namespace engine
