#pragma once
// What a material's shader draws, as content describes it: which surface features the shader
// has and which of the material's named properties drives each one. The renderer knows the
// features; the content names the properties, so a game's property names never reach the engine.
//
// A material names its shader ("CastleFill"); the description is the data asset
// "shaders/<name>.asset.json" (type "Shader"), looked up once per World by the back end's
// gl::ShaderLibrary. "Standard" and a shader without a description are plain lit surfaces.
//
// Features (an empty property name switches the feature off):
//   lit = false                the surface colour is shown as it is, without light or shadow
//   ripple                     an animated water surface: travelling ripples and a sun sparkle
//   castsShadows = false       the surface receives shadows but casts none
//   fillProperty               float 0..1: the part of the mesh above that fraction of its height
//                              is drained to a dark grey (a level meter)
//   lowAmountProperty / highAmountProperty, lowColorProperty / highColorProperty
//                              a two-colour balance: below the low fraction of the height the low
//                              colour, above the high fraction the high colour
//   dimProperty                float 0..1 read from any material slot of a renderer: 1 lit, 0 dimmed
//   gradientTopProperty / gradientBottomProperty
//                              colours: the renderer is the screen's background, a vertical gradient

#include <string>

#include "engine/core/SceneObject.h"

namespace engine {

class Shader : public Asset {
public:
    bool lit = true;
    bool ripple = false;
    bool castsShadows = true;
    std::string fillProperty;
    std::string lowAmountProperty, highAmountProperty;
    std::string lowColorProperty, highColorProperty;
    std::string dimProperty;
    std::string gradientTopProperty, gradientBottomProperty;

    void Reflect(FieldVisitor& v) override;

    bool isBackground() const { return !gradientTopProperty.empty() || !gradientBottomProperty.empty(); }
    bool hasBalance() const { return !lowAmountProperty.empty() || !highAmountProperty.empty(); }
};

}  // namespace engine
