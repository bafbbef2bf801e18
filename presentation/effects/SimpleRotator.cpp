/*
 * Turns the object each frame by its rate times the frame time: 90 degrees per second over 0.5 s
 * gives 45.
 */
#include "presentation/effects/SimpleRotator.h"

#include "engine/core/Time.h"

namespace Tandrix::Utility {

void SimpleRotator::Reflect(engine::FieldVisitor& v) {
    v.Field("rotationSpeed", rotationSpeed);
}

void SimpleRotator::Update() {
    transform().Rotate(rotationSpeed * engine::Time::deltaTime(), engine::Transform::Space::Self);
}

}  // namespace Tandrix::Utility
