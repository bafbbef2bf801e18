#pragma once
// An animation state machine as authored data: parameters with defaults, layers of named states,
// transitions on parameter conditions, any-state transitions. Shared by every Animator that uses
// it; the runtime state lives in the Animator.
//
// Asset file fields: "parameters": [{"name","type":"Float|Int|Bool|Trigger","defaultFloat",
// "defaultInt","defaultBool"}], "layers": [{"name","defaultState","weight","states":[{"name",
// "length","loop","speed","speedParameter","transitions":[...]}],"anyStateTransitions":[...]}],
// a transition: {"destination","conditions":[{"parameter","mode","threshold"}],"hasExitTime",
// "exitTime","duration","canTransitionToSelf"}.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SceneObject.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
    void Reflect(FieldVisitor& v);
};

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    void Reflect(FieldVisitor& v);
};

struct AnimatorTransition {
    std::string destination;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;            // normalised time of the source state
    float duration = 0.0f;            // cross-fade in seconds
    bool canTransitionToSelf = true;  // any-state transitions only
    void Reflect(FieldVisitor& v);
};

struct AnimatorState {
    std::string name;
    float length = 1.0f;  // seconds of one cycle at speed 1
    bool loop = false;
    float speed = 1.0f;
    std::string speedParameter;  // a float parameter multiplying speed, or empty
    std::vector<AnimatorTransition> transitions;
    void Reflect(FieldVisitor& v);
};

struct AnimatorLayer {
    std::string name = "Base Layer";
    std::string defaultState;  // empty: the first state
    float weight = 1.0f;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyStateTransitions;
    void Reflect(FieldVisitor& v);
};

class AnimatorController : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    void Reflect(FieldVisitor& v) override;

    // Building in code; each returns the new entry (valid until the next structural change).
    AnimatorParameter& AddParameter(std::string name, AnimatorParameterType type);
    AnimatorLayer& AddLayer(std::string name);
    AnimatorState& AddState(std::string name, float length = 1.0f, bool loop = false, int layer = 0);
    AnimatorTransition& AddTransition(const std::string& from, std::string to, int layer = 0);
    AnimatorTransition& AddAnyStateTransition(std::string to, int layer = 0);

    // Every problem of the authored data, one readable line each (empty when sound): unknown
    // states or parameters, conditions that do not suit the parameter type, duplicate names,
    // transitions that could never fire.
    std::vector<std::string> Validate() const;

    int FindParameter(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;
    int DefaultState(int layer) const;

    // Grows on every change (Animators rebuild their bindings when it moves).
    uint64_t version() const { return version_; }
    void MarkChanged() { ++version_; }

private:
    uint64_t version_ = 1;
};

}  // namespace engine
