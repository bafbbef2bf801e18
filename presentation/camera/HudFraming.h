#pragma once
// Keeps the far end of the arena out from under the HUD's top band during play. On the main
// camera, after its brain: while the brain shows the gameplay vcam, the shot is tilted up a little
// (and, when tilting is not enough, pulled back a little about the followed character) until every
// piece tagged with one of subjectTags (the castles) is drawn below the top pieces of the HUD it
// would pass under. The character stays in the shot: its feet keep bottomMargin of the screen's
// height below them, and it stays at least minFocusPixels tall. Far subjects that cannot be brought
// clear within those limits get the most the limits allow. The correction eases in and out.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/vcam/VirtualCamera.h"
#include "presentation/camera/HudArea.h"
#include "presentation/camera/ScreenFraming.h"

namespace engine {
class CameraBrain;
class Renderer;
}  // namespace engine

class HudFraming : public engine::Behaviour {
public:
    engine::Ref<engine::VirtualCamera> vcam;
    std::vector<std::string> subjectTags;
    float focusHeight = 1.8f;      // world units, the followed character's height
    float minFocusPixels = 44.0f;  // the character is never drawn shorter
    float bottomMargin = 0.1f;     // share of the screen height kept under the character's feet
    float maxPitch = 14.0f;        // degrees of tilt at most
    float maxZoom = 1.35f;         // distance factor at most
    float screenMargin = 8.0f;     // pixels between a subject and the band
    float smoothTime = 0.35f;      // seconds

    struct Correction {
        float pitch = 0.0f;  // degrees up
        float zoom = 1.0f;   // distance factor about the focus
    };

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void LateUpdate() override;

    // The correction a still shot `view` of a character standing at `focus` needs with the HUD's
    // top pieces `top`, the subjects given as corner points, eight per subject.
    Correction Solve(const framing::View& view, engine::Vector3 focus, const std::vector<engine::Rect>& top,
                     const std::vector<engine::Vector3>& subjectCorners) const;
    // The view turned and pulled back by a correction.
    static framing::View Apply(const framing::View& view, engine::Vector3 focus, Correction c);
    // How far (pixels) the worst subject reaches into the band in that view; <= 0 when all are clear.
    float Intrusion(const framing::View& view, const std::vector<engine::Rect>& top,
                    const std::vector<engine::Vector3>& subjectCorners) const;

    // The subjects' corners now (eight per subject).
    void CollectSubjects(std::vector<engine::Vector3>& out) const;
    const Correction& current() const { return current_; }
    float weight() const { return weight_; }

private:
    void FindSubjects();

    std::vector<std::vector<engine::Renderer*>> subjects_;
    std::vector<engine::Ref<engine::SceneObject>> subjectObjects_;
    bool found_ = false;
    Correction current_;
    float weight_ = 0.0f, pitchVel_ = 0.0f, zoomVel_ = 0.0f, weightVel_ = 0.0f;
    std::vector<engine::Vector3> corners_;
    std::vector<engine::Rect> top_;
    HudLayout layout_;
};
