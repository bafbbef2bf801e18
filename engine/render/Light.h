#pragma once
// A light in the scene. The renderer lights the world with the first enabled directional light
// (it shines along its object's forward) and falls back to a fixed sun when there is none.

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

enum class LightType { Directional };

class Light : public Behaviour {
public:
    LightType kind = LightType::Directional;  // "type" names the component in content files
    Color color = Color::white();             // tints the renderer's sunlight
    float intensity = 1.0f;
    bool shadows = true;  // casts the shadow map (when the renderer draws shadows at all)

    void Reflect(FieldVisitor& v) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
