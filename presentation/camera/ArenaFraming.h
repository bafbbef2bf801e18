#pragma once
// Frames the arena of the level's start view in what the HUD leaves of the screen. On the vcam
// object of that view: while the authored pose shows every piece of the arena (the renderers
// under objects tagged with one of subjectTags) inside the free part of the screen, it stays;
// otherwise the camera keeps its angle and lens and moves back and across until the arena fits
// there, centred. Looked at again whenever the screen size or the HUD's layout changes.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "presentation/camera/ScreenFraming.h"

class ArenaFraming : public engine::Behaviour {
public:
    std::vector<std::string> subjectTags;
    // World units added around each piece, and pixels kept between the arena and the HUD.
    float worldMargin = 0.4f;
    float screenMargin = 12.0f;

    void Reflect(engine::FieldVisitor& v) override;
    void LateUpdate() override;

    // The arena's corner points in the world now.
    void CollectSubjects(std::vector<engine::Vector3>& out) const;
    // Reframes for a screen of that size and the HUD as it is; returns whether it moved the camera
    // off its authored place.
    bool Reframe(float screenWidth, float screenHeight);

    // The view this camera shows (its authored place), for a screen of that size.
    framing::View AuthoredView(float screenWidth, float screenHeight) const;

private:
    bool HasSubjectTag(const engine::SceneObject& o) const;

    bool haveAuthored_ = false;
    engine::Vector3 authored_;
    std::vector<float> lastKey_;
    std::vector<engine::Vector3> scratch_;
};
