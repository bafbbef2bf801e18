/*
 * Ties the animation enums and component classes to the strings that content uses for them. Four
 * enums get a table of label and value pairs, and three classes are then registered by name alone.
 * The labels here happen to match the C++ spelling, but the two are independent: renaming an
 * enumerator in code leaves content working as long as its string stays the same.
 */
#include "engine/anim/AnimTypes.h"

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"

namespace engine {

void RegisterAnimTypes() {
    RegisterEnum<AnimatorParameterType>("AnimatorParameterType",
                                        {{"Float", AnimatorParameterType::Float},
                                         {"Int", AnimatorParameterType::Int},
                                         {"Bool", AnimatorParameterType::Bool},
                                         {"Trigger", AnimatorParameterType::Trigger}});
    // A value added to one of these enums needs its own row in the table, or it has no label for
    // content to use.
    RegisterEnum<AnimatorConditionMode>("AnimatorConditionMode",
                                        {{"If", AnimatorConditionMode::If},
                                         {"IfNot", AnimatorConditionMode::IfNot},
                                         {"Greater", AnimatorConditionMode::Greater},
                                         {"Less", AnimatorConditionMode::Less},
                                         {"Equals", AnimatorConditionMode::Equals},
                                         {"NotEqual", AnimatorConditionMode::NotEqual}});
    RegisterEnum<ParticleSimulationSpace>(
        "ParticleSimulationSpace",
        {{"Local", ParticleSimulationSpace::Local}, {"World", ParticleSimulationSpace::World}});
    RegisterEnum<ParticleStopAction>("ParticleStopAction", {{"None", ParticleStopAction::None},
                                                            {"Disable", ParticleStopAction::Disable},
                                                            {"Destroy", ParticleStopAction::Destroy}});
    RegisterType<AnimatorController>("AnimatorController");
    RegisterType<Animator>("Animator");
    RegisterType<ParticleSystem>("ParticleSystem");
}

}  // namespace engine
