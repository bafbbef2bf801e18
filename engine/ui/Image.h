#pragma once
// A picture element. Without a sprite it draws a plain rectangle in its colour.

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image final : public Graphic {
public:
    enum class Type { Simple = 0, Sliced = 1, Filled = 2 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    Ref<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Which edge or corner the fill starts from (meaning depends on the method, as usual).
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void Reflect(FieldVisitor& v) override;

    float fillAmount() const { return fillAmount_; }
    // Clamped to [0, 1].
    void SetFillAmount(float v);

private:
    float fillAmount_ = 1.0f;
};

}  // namespace engine
