/*
 * Exposes the shader description's fields to a FieldVisitor. The strings passed to Field are the
 * keys, while the values of the Property members are themselves names of material properties.
 */
#include "engine/render/Shader.h"

namespace engine {

void Shader::Reflect(FieldVisitor& v) {
    v.Field("lit", lit);
    v.Field("ripple", ripple);
    v.Field("castsShadows", castsShadows);
    v.Field("fillProperty", fillProperty);
    v.Field("lowAmountProperty", lowAmountProperty);
    v.Field("highAmountProperty", highAmountProperty);
    v.Field("lowColorProperty", lowColorProperty);
    v.Field("highColorProperty", highColorProperty);
    v.Field("dimProperty", dimProperty);
    v.Field("gradientTopProperty", gradientTopProperty);
    v.Field("gradientBottomProperty", gradientBottomProperty);
}

}  // namespace engine
