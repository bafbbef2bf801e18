#pragma once
// Dims or lights an object through the "_SelectedColor" float of its second material: selection
// flashes it lit, a blackout dims it to half, colorize brings it back. Content with a selection
// binding calls Selected / DeSelected; the bus delivers Blackout and Colorize.

#include "engine/core/Behaviour.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenHandle.h"
#include "framework/events/EventArgs.h"

class BlackoutController : public engine::Behaviour {
public:
    static constexpr const char* kSelectedColor = "_SelectedColor";
    static constexpr float kFadeSeconds = 0.25f;

    engine::Ref<engine::MeshRenderer> mesh;  // looked up on the first frame
    float colorachange = 0;                  // the shown "_SelectedColor": 1 lit, 0 dark
    bool keepColors = false;                 // ignore blackouts
    bool canchangecolor = false;             // ignore deselection

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;

    void Selected();
    void DeSelected();
    void Blacout(Tandrix::Managers::Events::EventArgs* args);
    void Colorize(Tandrix::Managers::Events::EventArgs* args);
    void UpdateColor();

private:
    // Starts a fade of colorachange to `to`; a fade still running is dropped where it stands.
    void FadeTo(float to);
    engine::TweenHandle fade_;
};
