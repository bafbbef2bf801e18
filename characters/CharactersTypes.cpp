/*
 * Gives the character behaviours, their movement data and the animation enum the string names
 * under which the engine's reflection knows them. It has to run before content that uses these
 * names is loaded. The strings are separate from the C++ identifiers, so renaming a class leaves
 * existing content valid only while its string here stays the same.
 */
#include "characters/CharactersTypes.h"

#include "characters/AiMovement.h"
#include "characters/AnimationController.h"
#include "characters/AnimationType.h"
#include "characters/CharacterFigure.h"
#include "characters/CharacterMovement.h"
#include "characters/PlayerMovement.h"
#include "characters/PlayerScriptable.h"
#include "characters/RagdollControl.h"
#include "characters/RespawnController.h"
#include "engine/core/Reflect.h"

void RegisterCharactersTypes() {
    // Enum values are paired with names one by one; a value added to AnimationType needs its own
    // entry here to have a name.
    engine::RegisterEnum<AnimationType>("AnimationType", {{"Idle", AnimationType::Idle},
                                                          {"Run", AnimationType::Run},
                                                          {"Down", AnimationType::Down},
                                                          {"Victory", AnimationType::Victory},
                                                          {"Lose", AnimationType::Lose}});
    engine::RegisterType<PlayerScriptable>("PlayerScriptable");
    engine::RegisterType<AnimationController>("AnimationController");
    engine::RegisterType<RagdollControl>("RagdollControl");
    engine::RegisterType<RespawnController>("RespawnController");
    engine::RegisterType<PlayerMovement>("PlayerMovement");
    engine::RegisterType<AiMovement>("AiMovement");
    engine::RegisterType<CharacterMovement>("CharacterMovement");
    engine::RegisterType<CharacterFigure>("CharacterFigure");
}
