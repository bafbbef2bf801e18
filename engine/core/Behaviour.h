#pragma once
// Behaviours: components with an enabled flag and the lifecycle callbacks.
//
// Order for one behaviour: Awake (when its object is first active) -> OnEnable -> Start (before
// its first Update) -> FixedUpdate / Update / LateUpdate each frame -> OnDisable -> OnDestroy.
// A behaviour on an inactive object is created (Awake) only when the object first becomes active.
// Only behaviours that override Update / FixedUpdate / LateUpdate are visited each frame, and only
// those that override a stay callback receive it.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"

namespace engine {

class Collider;
struct Collision;

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Lifecycle.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { skip_ |= kSkipUpdate; }
    virtual void FixedUpdate() { skip_ |= kSkipFixed; }
    virtual void LateUpdate() { skip_ |= kSkipLate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnApplicationQuit() {}

    // Contacts, delivered by the physics layer: begin, every physics step while touching, end.
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) { skip_ |= kSkipCollisionStay; }
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) { skip_ |= kSkipTriggerStay; }
    virtual void OnTriggerExit(Collider&) {}

    // Frame routines.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine c);
    void StopAllCoroutines();

    // Delayed calls by operation name, on game time. They survive deactivation and die with the
    // behaviour.
    // A view, so that a literal name does not build a string on every call.
    void Invoke(std::string_view method, float delay, std::function<void()> fn);
    void InvokeRepeating(std::string_view method, float delay, float rate, std::function<void()> fn);
    void CancelInvoke(const std::string& method);
    void CancelInvoke();
    bool IsInvoking(const std::string& method) const;

    // False once a continuing contact reached the empty default: the physics layer stops sending
    // them (the begin and end callbacks still come).
    bool handlesCollisionStay() const { return !(skip_ & kSkipCollisionStay); }
    bool handlesTriggerStay() const { return !(skip_ & kSkipTriggerStay); }

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

protected:
    Behaviour() = default;

private:
    friend class World;
    friend class SceneObject;
    static constexpr unsigned kSkipUpdate = 1, kSkipFixed = 2, kSkipLate = 4, kSkipCollisionStay = 8, kSkipTriggerStay = 16;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable called and OnDisable not yet
    bool started_ = false;
    bool pendingAwake_ = false;
    bool startQueued_ = false;
    unsigned skip_ = 0;
    int listIndex_[3] = {-1, -1, -1};
    int routineCount_ = 0;
    int invokeCount_ = 0;
};

}  // namespace engine
