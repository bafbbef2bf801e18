/*
 * Registers the effects types twice, then looks each one up by name and checks that it is known as
 * a component or as a plain asset.
 */
#include <gtest/gtest.h>

#include "engine/core/Reflect.h"
#include "presentation/effects/EffectsTypes.h"

namespace {

TEST(EffectsTypesTest, EveryTypeIsRegisteredUnderItsContentName) {
    RegisterEffectsTypes();
    RegisterEffectsTypes();  // idempotent
    struct Case {
        const char* name;
        bool component;
    } cases[] = {{"ColorPalette", false},    {"ColorController", true},   {"SpriteGlow", true},
                 {"RotateAnimation", true},  {"SineMoveAnimation", true}, {"SimpleRotator", true},
                 {"ParticleSystemController", true}};
    for (const Case& c : cases) {
        const engine::TypeInfo* t = engine::TypeRegistry::Instance().Find(c.name);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(t->isComponent, c.component) << c.name;
        // A component must be attachable to an object through addTo, while an asset must be
        // constructible by itself through create.
        EXPECT_EQ(c.component ? static_cast<bool>(t->addTo) : static_cast<bool>(t->create), true) << c.name;
    }
}

}  // namespace
