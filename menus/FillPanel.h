#pragma once
// A progress bar: an image whose fill amount shows the progress.

#include "engine/core/Behaviour.h"
#include "engine/ui/Image.h"

class FillPanel : public engine::Behaviour {
public:
    engine::Ref<engine::Image> fillImage;

    void Reflect(engine::FieldVisitor& v) override { v.Field("fillImage", fillImage); }
    virtual void SetFill(float fillAmount) { fillImage->SetFillAmount(fillAmount); }
};
