#pragma once
// Holds the frame budget on a slow machine by trading picture quality for time, one step at a
// time: first the shadow map goes from 2048 to 1024 texels on a side, then (when the scale is
// automatic) the 3D views' resolution drops by tenths down to half size. When frames come in well
// under budget again it climbs back the same ladder. Decisions are taken on the median of a
// window of frames, so a single stall changes nothing, and after each step down it waits longer
// before stepping up, so it does not swing between two steps.

#include <array>

namespace engine::gl {

class QualityGovernor {
public:
    static constexpr float kMinScale = 0.5f, kMaxScale = 1.0f, kScaleStep = 0.1f;
    static constexpr int kWindow = 30;  // frames per decision

    // autoScale: the 3D resolution follows the budget; otherwise it stays at fixedScale and only
    // the shadow map size is chosen.
    void Configure(float budgetMs, bool autoScale, float fixedScale = 1.0f);

    // One frame's work in milliseconds; true when the quality changed.
    bool AddFrame(float ms);

    float renderScale() const { return scale_; }
    int shadowMapSize() const { return shadowSize_; }
    bool autoScale() const { return auto_; }

private:
    bool StepDown();
    bool StepUp();

    float budget_ = 1000.0f / 60.0f;
    bool auto_ = true;
    float scale_ = 1.0f;
    int shadowSize_ = 2048;
    std::array<float, kWindow> window_{};
    int count_ = 0;
    int calmWindows_ = 0;  // consecutive windows well under budget
    int calmNeeded_ = 2;   // grows after a step down that followed a step up
};

}  // namespace engine::gl
