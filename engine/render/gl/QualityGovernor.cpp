/*
 * Gathers frame times in windows of 30 and changes quality by at most one step per full window.
 * AddFrame compares the window's median with the budget and calls StepDown or StepUp, which try
 * shadow size and render scale in opposite orders.
 */
#include "engine/render/gl/QualityGovernor.h"

#include <algorithm>
#include <cmath>

namespace engine::gl {

void QualityGovernor::Configure(float budgetMs, bool autoScale, float fixedScale) {
    budget_ = budgetMs > 0 ? budgetMs : 1000.0f / 60.0f;
    auto_ = autoScale;
    scale_ = autoScale ? kMaxScale : std::clamp(fixedScale, kMinScale * 0.5f, kMaxScale);
    shadowSize_ = 2048;
    count_ = 0;
    calmWindows_ = 0;
    calmNeeded_ = 2;
}

bool QualityGovernor::AddFrame(float ms) {
    window_[static_cast<size_t>(count_++)] = ms;
    if (count_ < kWindow) return false;
    count_ = 0;
    std::array<float, kWindow> sorted = window_;
    std::nth_element(sorted.begin(), sorted.begin() + kWindow / 2, sorted.end());
    const float median = sorted[kWindow / 2];
    // With a 16.7 ms budget, a median above about 15.3 ms steps down and one below 10 ms counts as
    // calm; anything between restarts the calm count.
    if (median > budget_ * 0.92f) {
        calmWindows_ = 0;
        return StepDown();
    }
    // Well under budget: a step up must not push the frame over it (a tenth more resolution
    // costs about a fifth more pixels).
    if (median < budget_ * 0.6f) {
        if (++calmWindows_ >= calmNeeded_) {
            calmWindows_ = 0;
            return StepUp();
        }
    } else {
        calmWindows_ = 0;
    }
    return false;
}

bool QualityGovernor::StepDown() {
    if (shadowSize_ > 1024) {
        shadowSize_ = 1024;
        return true;
    }
    if (auto_ && scale_ > kMinScale + 1e-3f) {
        // Rounding to tenths keeps float error from building up: 1.0, 0.9, 0.8 and so on to 0.5.
        scale_ = std::max(kMinScale, std::round((scale_ - kScaleStep) * 10.0f) / 10.0f);
        // Each drop in scale demands two more calm windows before a climb, up to 12, or 360
        // frames.
        calmNeeded_ = std::min(calmNeeded_ + 2, 12);
        return true;
    }
    return false;
}

bool QualityGovernor::StepUp() {
    if (auto_ && scale_ < kMaxScale - 1e-3f) {
        scale_ = std::min(kMaxScale, std::round((scale_ + kScaleStep) * 10.0f) / 10.0f);
        return true;
    }
    if (shadowSize_ < 2048) {
        shadowSize_ = 2048;
        calmNeeded_ = std::min(calmNeeded_ + 2, 12);
        return true;
    }
    return false;
}

}  // namespace engine::gl
