/*
 * Ties each effect class to a type name, one call per class, and is the one place here that needs
 * all their headers. Each string equals its class name without any namespace, so the rotator goes
 * in as plain SimpleRotator although it lives in Tandrix::Utility.
 */
#include "presentation/effects/EffectsTypes.h"

#include "presentation/effects/ColorController.h"
#include "presentation/effects/ColorPalette.h"
#include "presentation/effects/ResultMoment.h"
#include "presentation/effects/ParticleSystemController.h"
#include "presentation/effects/RotateAnimation.h"
#include "presentation/effects/SimpleRotator.h"
#include "presentation/effects/SineMoveAnimation.h"
#include "presentation/effects/SpriteGlow.h"

void RegisterEffectsTypes() {
    engine::RegisterType<ColorPalette>("ColorPalette");
    engine::RegisterType<ColorController>("ColorController");
    engine::RegisterType<ResultMoment>("ResultMoment");
    engine::RegisterType<SpriteGlow>("SpriteGlow");
    engine::RegisterType<RotateAnimation>("RotateAnimation");
    engine::RegisterType<SineMoveAnimation>("SineMoveAnimation");
    engine::RegisterType<Tandrix::Utility::SimpleRotator>("SimpleRotator");
    engine::RegisterType<ParticleSystemController>("ParticleSystemController");
}
