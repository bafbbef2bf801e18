#pragma once
// The visible block of a brick: fades its colour between white, the team colour and the colour
// of a fallen brick.

#include "arena/ArenaEnums.h"
#include "engine/core/Behaviour.h"
#include "engine/render/MeshRenderer.h"

class ColorChanger : public engine::Behaviour {
public:
    engine::Color mainColor = engine::Color::white();
    engine::Color fallColor = engine::Color::white();
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    UnitType Type = UnitType::Player;

    void Reflect(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    void Unlock();
    void Crash();
    void ResetColor();

private:
    void Fade(engine::Color a, engine::Color b, float duration);

    // The running fade, stepped in Update: a routine per fade would cost a frame on the heap
    // every time a brick is handed out or laid. A new fade replaces the running one.
    engine::Ref<engine::Material> fading_;
    engine::Color fadeFrom_, fadeTo_;
    float fadeProgress_ = 0, fadeDuration_ = 0;
};
