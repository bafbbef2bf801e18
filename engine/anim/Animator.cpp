/*
 * Plays a shared AnimatorController by resolving its names to indices and stepping the layers with
 * elapsed time. Bind does the resolving and repeats it when the controller pointer or its version
 * moves, so parameter access, Play, CrossFade and Evaluate call it before they index values_ or
 * layers_. Evaluate advances a layer, looks for a transition that may fire, and hands it to Fire,
 * which switches at once or opens a cross-fade. The compiled transitions point into the
 * controller's own vectors, so a structural edit there must raise the version before the next
 * step.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Gives name() an object of static lifetime to return by reference when there is no state.
const std::string kNoName;

const char* ParamTypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float:
            return "Float";
        case AnimatorParameterType::Int:
            return "Int";
        case AnimatorParameterType::Bool:
            return "Bool";
        case AnimatorParameterType::Trigger:
            return "Trigger";
    }
    // Reached only by a value outside the enum, since each enumerator returns above.
    return "?";
}
}  // namespace

const std::string& AnimatorStateInfo::name() const {
    return state ? state->name : kNoName;
}

void Animator::Reflect(FieldVisitor& v) {
    Behaviour::Reflect(v);
    v.Field("controller", controller);
    v.Field("speed", speed);
    v.Field("keepAnimatorStateOnDisable", keepAnimatorStateOnDisable);
}

// Binding right away puts default states and parameter values in place before the next Update.
// Passing the controller that is already bound, with its version unchanged, leaves the running
// states alone.
void Animator::SetController(AnimatorController* c) {
    controller = c;
    Bind();
}

// The key, not the text, decides what counts as a repeat. Keys are kept for the life of the
// animator, so a name that was reported once stays quiet even after a controller change.
void Animator::Warn(std::string_view key, const std::string& line) {
    for (auto& w : warned_)
        if (w == key) return;
    warned_.emplace_back(key);
    Log(line);
}

// Resolves the destination and condition parameters of one transition, so that Evaluate needs no
// name lookups to test it. out.params stays parallel to t.conditions, with -1 for an unknown
// parameter.
void Animator::Compile(const AnimatorController& ctl, int layer, const AnimatorTransition& t,
                       Compiled& out) const {
    out.t = &t;
    out.destination = ctl.FindState(layer, t.destination);
    // With neither an exit time nor a condition, nothing would hold the transition back and it
    // would fire on the first step, so it counts as invalid.
    out.valid = out.destination >= 0 && (t.hasExitTime || !t.conditions.empty());
    out.params.clear();
    for (auto& c : t.conditions) {
        int p = ctl.FindParameter(c.parameter);
        out.params.push_back(p);
        if (p < 0) out.valid = false;
    }
}

// Rebuilds everything derived from the controller, and is cheap when nothing changed. A rebuild
// puts all layers back in their default states and drops running cross-fades, even when the
// controller was only edited.
bool Animator::Bind() {
    const AnimatorController* ctl = controller.get();
    // The version is read only when there is a controller; staying without one is also an
    // unchanged binding.
    if (ctl == bound_ && (!ctl || ctl->version() == boundVersion_)) return ctl != nullptr;
    // Must be read before bound_ is overwritten below.
    bool sameController = ctl == bound_;
    bound_ = ctl;
    if (!ctl) {
        values_.clear();
        layers_.clear();
        transitions_.clear();
        anyTransitions_.clear();
        return false;
    }
    boundVersion_ = ctl->version();
    // Report broken authored data once per binding; the broken transitions are skipped.
    for (auto& e : ctl->Validate()) Warn(e, e);

    // Keep values of parameters that survive an edit of the same controller.
    std::vector<Value> old = sameController ? values_ : std::vector<Value>{};
    values_.assign(ctl->parameters.size(), {});
    for (size_t i = 0; i < ctl->parameters.size(); ++i) {
        auto& p = ctl->parameters[i];
        // A trigger starts unset whatever its authored defaultBool says.
        values_[i] = {p.defaultFloat, p.defaultInt,
                      p.type == AnimatorParameterType::Trigger ? false : p.defaultBool};
        // Values carry over by position: if a third parameter is appended to two, the first two
        // keep their values and the third gets its default.
        if (i < old.size()) values_[i] = old[i];
    }
    size_t nl = ctl->layers.size();
    layers_.assign(nl, {});
    transitions_.assign(nl, {});
    anyTransitions_.assign(nl, {});
    for (size_t l = 0; l < nl; ++l) {
        auto& layer = ctl->layers[l];
        // This is -1 for a layer without states or with an unknown default state; Evaluate passes
        // over such a layer until Play gives it a state.
        layers_[l].state = ctl->DefaultState(static_cast<int>(l));
        // The authored weight of the first layer is ignored and it starts at full weight.
        layers_[l].weight = l == 0 ? 1.0f : layer.weight;
        transitions_[l].resize(layer.states.size());
        for (size_t s = 0; s < layer.states.size(); ++s) {
            auto& src = layer.states[s].transitions;
            transitions_[l][s].resize(src.size());
            for (size_t t = 0; t < src.size(); ++t)
                Compile(*ctl, static_cast<int>(l), src[t], transitions_[l][s][t]);
        }
        anyTransitions_[l].resize(layer.anyStateTransitions.size());
        for (size_t t = 0; t < layer.anyStateTransitions.size(); ++t)
            Compile(*ctl, static_cast<int>(l), layer.anyStateTransitions[t], anyTransitions_[l][t]);
    }
    return true;
}

// Shared gate of the typed setters and getters: returns an index that is valid in values_, or -1
// after a warning. The op text only serves the message.
int Animator::Param(std::string_view n, AnimatorParameterType want, const char* op) {
    if (!Bind()) {
        // The control character in front keeps this key apart from ordinary parameter names, which
        // are used as keys below. All operations share the key, so a missing controller is logged
        // once, not once per setter.
        Warn("\x01nocontroller",
             "Animator." + std::string(op) + ": " + sceneObject().name + " has no controller");
        return -1;
    }
    int i = bound_->FindParameter(n);
    if (i < 0) {
        Warn(n, "Animator." + std::string(op) + ": parameter '" + std::string(n) + "' does not exist on " +
                    sceneObject().name);
        return -1;
    }
    AnimatorParameterType have = bound_->parameters[static_cast<size_t>(i)].type;
    if (have != want) {
        // Uses the same key as the unknown-name case, so a name is reported for one of the two
        // problems, whichever comes first.
        Warn(n, "Animator." + std::string(op) + ": parameter '" + std::string(n) + "' of " +
                    sceneObject().name + " is a " + ParamTypeName(have) + ", not a " + ParamTypeName(want));
        return -1;
    }
    return i;
}

void Animator::SetFloat(std::string_view n, float v) {
    if (int i = Param(n, AnimatorParameterType::Float, "SetFloat"); i >= 0)
        values_[static_cast<size_t>(i)].f = v;
}
void Animator::SetInteger(std::string_view n, int v) {
    if (int i = Param(n, AnimatorParameterType::Int, "SetInteger"); i >= 0)
        values_[static_cast<size_t>(i)].i = v;
}
void Animator::SetBool(std::string_view n, bool v) {
    if (int i = Param(n, AnimatorParameterType::Bool, "SetBool"); i >= 0)
        values_[static_cast<size_t>(i)].b = v;
}
void Animator::SetTrigger(std::string_view n) {
    if (int i = Param(n, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0)
        values_[static_cast<size_t>(i)].b = true;
}
void Animator::ResetTrigger(std::string_view n) {
    if (int i = Param(n, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0)
        values_[static_cast<size_t>(i)].b = false;
}
// The getters answer zero or false when Param rejects the name, so callers cannot tell that from a
// stored zero; HasParameter can.
float Animator::GetFloat(std::string_view n) {
    int i = Param(n, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? values_[static_cast<size_t>(i)].f : 0.0f;
}
int Animator::GetInteger(std::string_view n) {
    int i = Param(n, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? values_[static_cast<size_t>(i)].i : 0;
}
bool Animator::GetBool(std::string_view n) {
    int i = Param(n, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}
bool Animator::GetTrigger(std::string_view n) {
    int i = Param(n, AnimatorParameterType::Trigger, "GetTrigger");
    return i >= 0 && values_[static_cast<size_t>(i)].b;
}
// Asks the controller directly, without binding or logging, so it suits probing for optional
// parameters of whatever type.
bool Animator::HasParameter(std::string_view n) const {
    const AnimatorController* c = controller.get();
    return c && c->FindParameter(n) >= 0;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!Bind()) {
        Warn("\x01nocontroller", "Animator.Play: " + sceneObject().name + " has no controller");
        return;
    }
    int l = layer, s = -1;
    if (layer < 0) {
        // If no layer matches, l ends one past the last layer, which is harmless because s is
        // still -1 and the function returns before using l.
        for (l = 0; l < static_cast<int>(layers_.size()); ++l)
            if ((s = bound_->FindState(l, stateName)) >= 0) break;
    } else {
        s = bound_->FindState(layer, stateName);
    }
    if (s < 0) {
        // A different prefix separates state names from parameter names, so a state and a
        // parameter that share a name are each reported.
        Warn(std::string("\x02") + std::string(stateName),
             "Animator.Play: state '" + std::string(stateName) + "' does not exist on " +
                 (layer < 0 ? std::string("any layer") : "layer " + std::to_string(layer)) + " of " +
                 sceneObject().name);
        return;
    }
    LayerState& ls = layers_[static_cast<size_t>(l)];
    ls.state = s;
    // NaN or infinity would stick in the layer's time for good, as adding to it never makes it
    // finite again. Finite values are taken unclamped, so 2.5 starts halfway through the third
    // cycle.
    ls.time = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    // A next of -1 is what marks the layer as not fading.
    ls.next = -1;
    ls.fadeElapsed = ls.fadeDuration = 0;
}

void Animator::CrossFade(std::string_view stateName, float duration, int layer) {
    if (!Bind()) return;
    int l = layer < 0 ? 0 : layer;
    int s = bound_->FindState(l, stateName);
    if (s < 0) {
        Play(stateName, layer);  // reports the unknown name
        return;
    }
    LayerState& ls = layers_[static_cast<size_t>(l)];
    // Without a fade time or a state to fade from there is nothing to blend, so the state starts
    // at once.
    if (duration <= 0 || ls.state < 0) {
        Play(stateName, l);
        return;
    }
    // A fade already under way is replaced: the target changes and the clock restarts, while the
    // layer's current state remains the one being left.
    ls.next = s;
    ls.nextTime = 0;
    ls.fadeElapsed = 0;
    ls.fadeDuration = duration;
}

// Expects a layer index that the callers have checked; a negative state gives an empty info. The
// state pointer refers into the controller, so the info should not be kept across edits of it.
AnimatorStateInfo Animator::Info(int layer, int state, float time) const {
    AnimatorStateInfo info;
    if (!bound_ || state < 0) return info;
    const AnimatorState& s = bound_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    info.state = &s;
    info.normalizedTime = time;
    info.length = s.length;
    info.speed = s.speed;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (!bound_ || layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return {};
    return Info(layer, layers_[static_cast<size_t>(layer)].state, layers_[static_cast<size_t>(layer)].time);
}
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (!bound_ || layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return {};
    auto& ls = layers_[static_cast<size_t>(layer)];
    return Info(layer, ls.next, ls.nextTime);
}
bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < layers_.size() &&
           layers_[static_cast<size_t>(layer)].next >= 0;
}
int Animator::layerCount() const {
    const AnimatorController* c = controller.get();
    return c ? static_cast<int>(c->layers.size()) : 0;
}
float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < layers_.size()
               ? layers_[static_cast<size_t>(layer)].weight
               : 0.0f;
}
void Animator::SetLayerWeight(int layer, float w) {
    if (layer >= 0 && static_cast<size_t>(layer) < layers_.size())
        layers_[static_cast<size_t>(layer)].weight = w;
}

// Forgetting the bound controller makes Bind treat the next one as new, so old parameter values
// are not carried over.
void Animator::Rebind() {
    bound_ = nullptr;
    values_.clear();
    Bind();
}

void Animator::Awake() {
    Bind();
}

// The first enable finds wasDisabled_ false and keeps what Awake bound or Play started. A later
// one resets states and fades but keeps layer weights, which may have been set at run time.
void Animator::OnEnable() {
    if (wasDisabled_ && !keepAnimatorStateOnDisable && Bind()) {
        for (size_t l = 0; l < layers_.size(); ++l) {
            float weight = layers_[l].weight;
            layers_[l] = {};
            layers_[l].state = bound_->DefaultState(static_cast<int>(l));
            layers_[l].weight = weight;
        }
    }
    wasDisabled_ = false;
}

void Animator::OnDisable() {
    wasDisabled_ = true;
}

void Animator::Update() {
    Evaluate(Time::deltaTime());
}

// Seconds of state time per second of real time. State speed 2, animator speed 0.5 and a speed
// parameter at 3 give 3; a speed parameter that is unknown or not a float is ignored.
float Animator::StateRate(const AnimatorState& s) const {
    float rate = s.speed * speed;
    if (!s.speedParameter.empty()) {
        int p = bound_->FindParameter(s.speedParameter);
        if (p >= 0 && bound_->parameters[static_cast<size_t>(p)].type == AnimatorParameterType::Float)
            rate *= values_[static_cast<size_t>(p)].f;
    }
    return rate;
}

// All conditions must hold, and an empty list does, which lets a transition with just an exit time
// fire. Call it only for valid transitions, because params[i] is used as an index unchecked.
bool Animator::ConditionsHold(const Compiled& c) const {
    for (size_t i = 0; i < c.t->conditions.size(); ++i) {
        const AnimatorCondition& cond = c.t->conditions[i];
        const Value& v = values_[static_cast<size_t>(c.params[i])];
        AnimatorParameterType type = bound_->parameters[static_cast<size_t>(c.params[i])].type;
        bool ok = false;
        switch (cond.mode) {
            case AnimatorConditionMode::If:
                ok = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                // An int is compared as a float, so a value of 3 is greater than a threshold of
                // 2.5.
                ok = type == AnimatorParameterType::Int ? static_cast<float>(v.i) > cond.threshold
                                                        : v.f > cond.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = type == AnimatorParameterType::Int ? static_cast<float>(v.i) < cond.threshold
                                                        : v.f < cond.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // Equality reads the int value, so a fractional threshold such as 2.5 is never
                // matched.
                ok = static_cast<float>(v.i) == cond.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = static_cast<float>(v.i) != cond.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Fire(LayerState& ls, const Compiled& c) {
    // A transition that fires consumes the triggers it tested.
    for (int p : c.params)
        if (bound_->parameters[static_cast<size_t>(p)].type == AnimatorParameterType::Trigger)
            values_[static_cast<size_t>(p)].b = false;
    // The switch is immediate, and the new state first advances on the next Evaluate.
    if (c.t->duration <= 0) {
        ls.state = c.destination;
        ls.time = 0;
        ls.next = -1;
        return;
    }
    ls.next = c.destination;
    ls.nextTime = 0;
    ls.fadeElapsed = 0;
    ls.fadeDuration = c.t->duration;
}

// Tells whether this step passed the exit point, given the normalised time before and after it. It
// is true for the crossing step alone, so a condition that becomes true later has to wait for the
// next cycle, or misses out if the state does not loop.
static bool CrossedExitTime(float before, float after, float exitTime, bool loop) {
    // A paused or backward-running state does not reach exit points.
    if (after <= before) return false;
    if (loop && exitTime < 1.0f) {
        // A looping state passes its exit point once per cycle.
        return std::floor(after - exitTime) > std::floor(before - exitTime) || (before == 0 && exitTime <= 0);
    }
    return (before < exitTime && after >= exitTime) || (before == 0 && exitTime <= 0);
}

// Layers run in order and share the parameters, so a trigger consumed by a transition on layer 0
// is already cleared when layer 1 tests it in the same call. A layer fires at most one transition
// per call.
void Animator::Evaluate(float dt) {
    if (!Bind()) return;
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerState& ls = layers_[l];
        if (ls.state < 0) continue;
        const auto& states = bound_->layers[l].states;
        // Moves a normalised time forward and returns its old value for the exit check. At rate 1,
        // a state of length 2 gains 0.05 from a dt of 0.1; a state without length completes one
        // cycle per call.
        auto advance = [&](int state, float& time) {
            const AnimatorState& s = states[static_cast<size_t>(state)];
            float before = time;
            time += s.length > 0 ? dt * StateRate(s) / s.length : 1.0f;
            return before;
        };
        // Both states keep running during a fade. Triggers set meanwhile stay set and are tested
        // once it has ended.
        if (ls.next >= 0) {
            advance(ls.state, ls.time);
            advance(ls.next, ls.nextTime);
            // The fade clock follows the animator's speed but not the speeds of the two states.
            ls.fadeElapsed += dt * speed;
            // With a duration of 0.25 and steps of 0.1, the fade ends on the third step. The
            // target keeps the time it has gathered instead of starting over.
            if (ls.fadeElapsed >= ls.fadeDuration) {
                ls.state = ls.next;
                ls.time = ls.nextTime;
                ls.next = -1;
            }
            continue;  // a cross-fade is not interrupted
        }
        float before = advance(ls.state, ls.time);
        const AnimatorState& cur = states[static_cast<size_t>(ls.state)];
        const Compiled* chosen = nullptr;
        // Any-state transitions take precedence over the state's own, and within a list the first
        // one that passes wins, so authored order matters.
        for (auto& c : anyTransitions_[l]) {
            if (!c.valid || (!c.t->canTransitionToSelf && c.destination == ls.state)) continue;
            if (c.t->hasExitTime && !CrossedExitTime(before, ls.time, c.t->exitTime, cur.loop)) continue;
            if (ConditionsHold(c)) {
                chosen = &c;
                break;
            }
        }
        if (!chosen)
            for (auto& c : transitions_[l][static_cast<size_t>(ls.state)]) {
                if (!c.valid) continue;
                if (c.t->hasExitTime && !CrossedExitTime(before, ls.time, c.t->exitTime, cur.loop)) continue;
                if (ConditionsHold(c)) {
                    chosen = &c;
                    break;
                }
            }
        if (chosen) Fire(ls, *chosen);
    }
}

}  // namespace engine
