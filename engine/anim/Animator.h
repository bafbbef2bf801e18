#pragma once
// Runs an AnimatorController on a scene object: parameter values, the current state of each
// layer, cross-fades, and transition checks once per frame in Update.
//
// Unknown parameter or state names and parameters of the wrong type log one line per animator and
// name, and change nothing. A trigger stays set until a transition that tests it fires (which
// resets it) or ResetTrigger. Transitions of broken authored data (see Validate) are skipped.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Behaviour.h"

namespace engine {

struct AnimatorStateInfo {
    const AnimatorState* state = nullptr;  // nullptr without a controller
    float normalizedTime = 0;              // cycles since the state began (grows past 1)
    float length = 0;
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view name) const { return state && state->name == name; }
    const std::string& name() const;
};

class Animator : public Behaviour {
public:
    Ref<AnimatorController> controller;
    float speed = 1.0f;
    // false: re-enabling starts every layer again in its default state (parameters are kept).
    bool keepAnimatorStateOnDisable = false;

    void Reflect(FieldVisitor& v) override;

    void SetController(AnimatorController* c);

    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetBool(std::string_view name, bool value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name);
    int GetInteger(std::string_view name);
    bool GetBool(std::string_view name);
    bool GetTrigger(std::string_view name);  // whether it is still set
    bool HasParameter(std::string_view name) const;

    // Starts the state from normalizedTime (0 = its beginning) at once, cancelling any
    // cross-fade. layer -1 takes the first layer that has the state.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);
    // Cross-fades into the state over duration seconds.
    void CrossFade(std::string_view stateName, float duration, int layer = -1);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;  // empty when not fading
    bool IsInTransition(int layer) const;
    int layerCount() const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float w);

    // Back to the controller's defaults: parameters, default states, no transitions.
    void Rebind();
    // Advances the state machine by deltaTime seconds (Update does this with the frame time).
    void Evaluate(float deltaTime);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct LayerState {
        int state = -1;
        float time = 0;  // normalised
        int next = -1;   // cross-fade target
        float nextTime = 0;
        float fadeElapsed = 0, fadeDuration = 0;
        float weight = 1;
    };

    bool Bind();  // (re)builds values and layers when the controller changed; false without one
    int Param(std::string_view name, AnimatorParameterType want, const char* op);
    void Warn(std::string_view key, const std::string& line);
    struct Compiled {
        const AnimatorTransition* t = nullptr;
        int destination = -1;
        std::vector<int> params;  // per condition
        bool valid = false;
    };
    bool ConditionsHold(const Compiled& c) const;
    void Fire(LayerState& ls, const Compiled& c);
    void Compile(const AnimatorController& ctl, int layer, const AnimatorTransition& t, Compiled& out) const;
    float StateRate(const AnimatorState& s) const;
    AnimatorStateInfo Info(int layer, int state, float time) const;

    const AnimatorController* bound_ = nullptr;
    uint64_t boundVersion_ = 0;
    std::vector<Value> values_;
    std::vector<LayerState> layers_;
    // Transitions with names resolved to indices, per layer and state; broken ones are invalid.
    std::vector<std::vector<std::vector<Compiled>>> transitions_;
    std::vector<std::vector<Compiled>> anyTransitions_;
    std::vector<std::string> warned_;
    bool wasDisabled_ = false;
};

}  // namespace engine
