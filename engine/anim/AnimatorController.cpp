/*
 * Holds an animation state machine as editable data, with builders, name lookups and a consistency
 * check. Entries refer to each other by name, and the Find methods turn names into the indices
 * that Animator compiles. The builders and Reflect raise version_, which tells a bound Animator to
 * compile again. Builders accept names that do not exist yet, apart from the source state of a
 * transition, so Validate is meant to run on the finished data.
 */
#include "engine/anim/AnimatorController.h"

#include <stdexcept>

namespace engine {

// The strings in these Reflect methods are the keys of the asset format, so changing one cuts off
// existing assets, while the C++ members can be renamed freely.
void AnimatorParameter::Reflect(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("type", type);
    v.Field("defaultFloat", defaultFloat);
    v.Field("defaultInt", defaultInt);
    v.Field("defaultBool", defaultBool);
}
void AnimatorCondition::Reflect(FieldVisitor& v) {
    v.Field("parameter", parameter);
    v.Field("mode", mode);
    v.Field("threshold", threshold);
}
void AnimatorTransition::Reflect(FieldVisitor& v) {
    v.Field("destination", destination);
    v.Field("conditions", conditions);
    v.Field("hasExitTime", hasExitTime);
    v.Field("exitTime", exitTime);
    v.Field("duration", duration);
    v.Field("canTransitionToSelf", canTransitionToSelf);
}
void AnimatorState::Reflect(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("length", length);
    v.Field("loop", loop);
    v.Field("speed", speed);
    v.Field("speedParameter", speedParameter);
    v.Field("transitions", transitions);
}
void AnimatorLayer::Reflect(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("defaultState", defaultState);
    v.Field("weight", weight);
    v.Field("states", states);
    v.Field("anyStateTransitions", anyStateTransitions);
}

// The version rises after the fields have been visited, so Animators rebuild after a load. It
// rises for any visitor, including one that only reads.
void AnimatorController::Reflect(FieldVisitor& v) {
    v.Field("parameters", parameters);
    v.Field("layers", layers);
    ++version_;
}

// The version rises before the caller fills in the returned entry. If an Animator could have bound
// in between, call MarkChanged after the last write.
AnimatorParameter& AnimatorController::AddParameter(std::string n, AnimatorParameterType type) {
    parameters.push_back({});
    parameters.back().name = std::move(n);
    parameters.back().type = type;
    ++version_;
    return parameters.back();
}

AnimatorLayer& AnimatorController::AddLayer(std::string n) {
    layers.push_back({});
    layers.back().name = std::move(n);
    ++version_;
    return layers.back();
}

// Allows an index one past the end and creates that layer, so AddState on an empty controller
// works without AddLayer. With one layer present, index 1 appends a second and index 2 throws,
// which keeps layers free of gaps.
static AnimatorLayer& LayerAt(std::vector<AnimatorLayer>& layers, int layer) {
    if (layer < 0 || static_cast<size_t>(layer) > layers.size())
        throw std::out_of_range("AnimatorController: no layer " + std::to_string(layer));
    if (static_cast<size_t>(layer) == layers.size()) layers.push_back({});
    return layers[static_cast<size_t>(layer)];
}

AnimatorState& AnimatorController::AddState(std::string n, float length, bool loop, int layer) {
    AnimatorLayer& l = LayerAt(layers, layer);
    l.states.push_back({});
    AnimatorState& s = l.states.back();
    s.name = std::move(n);
    s.length = length;
    s.loop = loop;
    ++version_;
    return s;
}

// The source state must exist, because the transition is stored inside it. The destination is not
// checked, so two states can be linked in either order of creation.
AnimatorTransition& AnimatorController::AddTransition(const std::string& from, std::string to, int layer) {
    int i = FindState(layer, from);
    if (i < 0)
        throw std::invalid_argument("AnimatorController.AddTransition: no state '" + from + "' on layer " +
                                    std::to_string(layer));
    // Indexing is in range here, since FindState returns -1 for a bad layer as well as for an
    // unknown name.
    auto& list = layers[static_cast<size_t>(layer)].states[static_cast<size_t>(i)].transitions;
    list.push_back({});
    list.back().destination = std::move(to);
    ++version_;
    return list.back();
}

AnimatorTransition& AnimatorController::AddAnyStateTransition(std::string to, int layer) {
    auto& list = LayerAt(layers, layer).anyStateTransitions;
    list.push_back({});
    list.back().destination = std::move(to);
    ++version_;
    return list.back();
}

// The first match wins, so a second parameter of the same name cannot be reached by name.
int AnimatorController::FindParameter(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

// A layer out of range gives -1 like an unknown name, which spares callers a separate check.
int AnimatorController::FindState(int layer, std::string_view n) const {
    if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return -1;
    auto& states = layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// An unset default means the first state, but a default that names no state gives -1 and does not
// fall back to the first.
int AnimatorController::DefaultState(int layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return -1;
    auto& l = layers[static_cast<size_t>(layer)];
    if (l.states.empty()) return -1;
    if (l.defaultState.empty()) return 0;
    return FindState(layer, l.defaultState);
}

// Says which condition modes make sense for a parameter type. Triggers are tested like bools, and
// floats have no equality test.
static bool ModeSuits(AnimatorConditionMode m, AnimatorParameterType t) {
    using M = AnimatorConditionMode;
    using T = AnimatorParameterType;
    switch (t) {
        case T::Bool:
        case T::Trigger:
            return m == M::If || m == M::IfNot;
        case T::Float:
            return m == M::Greater || m == M::Less;
        case T::Int:
            return m == M::Greater || m == M::Less || m == M::Equals || m == M::NotEqual;
    }
    return false;
}

// Collects problems without stopping at the first or changing anything. Animator logs the lines on
// binding and uses each text as its own key, so identical lines appear once.
std::vector<std::string> AnimatorController::Validate() const {
    std::vector<std::string> errors;
    std::string who = "AnimatorController '" + (path.empty() ? name : path) + "'";
    // Comparing with earlier entries only reports a pair once, at the later one; three equal names
    // make three pairs and so three lines.
    for (size_t i = 0; i < parameters.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (parameters[i].name == parameters[j].name)
                errors.push_back(who + ": parameter '" + parameters[i].name + "' is declared twice");
    for (size_t li = 0; li < layers.size(); ++li) {
        auto& l = layers[li];
        std::string where = who + " layer '" + l.name + "'";
        if (!l.defaultState.empty() && FindState(static_cast<int>(li), l.defaultState) < 0)
            errors.push_back(where + ": default state '" + l.defaultState + "' does not exist");
        for (size_t i = 0; i < l.states.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (l.states[i].name == l.states[j].name)
                    errors.push_back(where + ": state '" + l.states[i].name + "' is declared twice");
        // Shared by state and any-state transitions. One transition can add several lines, for
        // example an unknown destination together with an unknown parameter.
        auto check = [&](const AnimatorTransition& t, const std::string& from) {
            std::string tw = where + " transition " + from + " -> '" + t.destination + "'";
            if (FindState(static_cast<int>(li), t.destination) < 0)
                errors.push_back(tw + ": destination state does not exist");
            if (t.conditions.empty() && !t.hasExitTime)
                errors.push_back(tw + ": needs a condition or an exit time");
            for (auto& c : t.conditions) {
                int p = FindParameter(c.parameter);
                // The mode can be judged only when the parameter exists, because its type decides
                // which modes suit.
                if (p < 0)
                    errors.push_back(tw + ": condition on unknown parameter '" + c.parameter + "'");
                else if (!ModeSuits(c.mode, parameters[static_cast<size_t>(p)].type))
                    errors.push_back(tw + ": condition mode does not suit parameter '" + c.parameter + "'");
            }
        };
        for (auto& s : l.states) {
            if (!s.speedParameter.empty()) {
                int p = FindParameter(s.speedParameter);
                // StateRate ignores such a parameter, so the state would still run, just without
                // the intended scaling.
                if (p < 0 || parameters[static_cast<size_t>(p)].type != AnimatorParameterType::Float)
                    errors.push_back(where + " state '" + s.name + "': speed parameter '" + s.speedParameter +
                                     "' is not a float parameter");
            }
            for (auto& t : s.transitions) check(t, "'" + s.name + "'");
        }
        for (auto& t : l.anyStateTransitions) check(t, "Any State");
    }
    return errors;
}

}  // namespace engine
