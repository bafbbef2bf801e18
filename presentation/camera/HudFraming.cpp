/*
 * Corrects the camera pose after the brain has placed it, so that tagged objects stay below the
 * HUD's top pieces. Each frame LateUpdate measures the HUD and the subjects' bounds, Solve
 * searches for the smallest sufficient tilt and pull-back, and the result is smoothed and blended
 * in by a weight. Solve works on the brain's own output, while the correction is applied to the
 * transform, so the two poses must be kept apart.
 */
#include "presentation/camera/HudFraming.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/vcam/CameraBrain.h"

void HudFraming::Reflect(engine::FieldVisitor& v) {
    v.Field("vcam", vcam);
    v.Field("subjectTags", subjectTags);
    v.Field("focusHeight", focusHeight);
    v.Field("minFocusPixels", minFocusPixels);
    v.Field("bottomMargin", bottomMargin);
    v.Field("maxPitch", maxPitch);
    v.Field("maxZoom", maxZoom);
    v.Field("screenMargin", screenMargin);
    v.Field("smoothTime", smoothTime);
}

void HudFraming::Start() { FindSubjects(); }

void HudFraming::FindSubjects() {
    // Set before the scene is looked up, so LateUpdate does not repeat the search every frame,
    // even when nothing was found.
    found_ = true;
    subjects_.clear();
    subjectObjects_.clear();
    engine::RenderScene* scene = engine::RenderScene::Find(engine::CurrentWorld());
    if (!scene) return;
    // The level's subjects are all there when it starts; their renderers may come and go (a
    // castle's ruins), so each keeps the whole list and is measured by what is shown.
    std::vector<engine::SceneObject*> roots;
    for (engine::Renderer* r : scene->renderers())
        for (engine::Transform* t = &r->transform(); t; t = t->parent()) {
            engine::SceneObject& o = t->sceneObject();
            if (std::find(subjectTags.begin(), subjectTags.end(), o.tag()) == subjectTags.end()) continue;
            // Several renderers can share one tagged ancestor, which must count as a single
            // subject.
            if (std::find(roots.begin(), roots.end(), &o) == roots.end()) roots.push_back(&o);
            // Stops at the nearest tagged ancestor, so a renderer does not also bring in a tagged
            // object further up.
            break;
        }
    for (engine::SceneObject* o : roots) {
        subjectObjects_.emplace_back(o);
        subjects_.push_back(o->GetComponentsInChildren<engine::Renderer>(true));
    }
}

void HudFraming::CollectSubjects(std::vector<engine::Vector3>& out) const {
    out.clear();
    for (size_t i = 0; i < subjects_.size(); ++i) {
        engine::SceneObject* root = subjectObjects_[i].get();
        // The renderers are raw pointers, so they are touched only after the reference still
        // yields their root.
        if (!root || !root->activeInHierarchy()) continue;
        bool any = false;
        engine::Bounds box;
        for (engine::Renderer* r : subjects_[i]) {
            if (!r->isActiveAndEnabled()) continue;
            engine::Bounds b = r->bounds();
            // The first shown renderer starts the box; growing a default box instead could pull in
            // a point that belongs to no renderer.
            if (!any) {
                box = b;
                any = true;
            } else {
                box.Encapsulate(b.min());
                box.Encapsulate(b.max());
            }
        }
        if (any) framing::AddCorners(box, out);
    }
}

// The tilt turns about the camera's own x axis, and the pull-back scales the offset from the
// focus: a distance of 10 at zoom 1.2 becomes 12. The camera slides along its line to the focus,
// so zoom alone leaves the focus at the same screen point.
framing::View HudFraming::Apply(const framing::View& view, engine::Vector3 focus, Correction c) {
    framing::View v = view;
    v.rotation = view.rotation * engine::Quaternion::Euler(-c.pitch, 0.0f, 0.0f);
    v.position = focus + (view.position - focus) * c.zoom;
    return v;
}

float HudFraming::Intrusion(const framing::View& v, const std::vector<engine::Rect>& top,
                            const std::vector<engine::Vector3>& corners) const {
    // Stays hugely negative when no subject shares a column with a top piece, which callers read
    // as clear.
    float worst = -1e30f;
    for (size_t i = 0; i + 8 <= corners.size(); i += 8) {
        engine::Rect box;
        if (!framing::ScreenBox(v, std::span(corners).subspan(i, 8), box)) continue;
        for (const engine::Rect& band : top) {
            if (box.xMax() <= band.xMin() || box.xMin() >= band.xMax()) continue;
            // A box top at 650 with a margin of 8 under a band starting at 640 intrudes by 18
            // pixels.
            worst = std::max(worst, box.yMax() + screenMargin - band.yMin());
        }
    }
    return worst;
}

HudFraming::Correction HudFraming::Solve(const framing::View& view, engine::Vector3 focus,
                                         const std::vector<engine::Rect>& top,
                                         const std::vector<engine::Vector3>& corners) const {
    Correction none;
    // A shot that is already clear gets no correction at all, so the search below can assume that
    // s = 0 fails.
    if (top.empty() || corners.empty() || Intrusion(view, top, corners) <= 0.0f) return none;
    const engine::Vector3 head = focus + engine::Vector3{0.0f, focusHeight, 0.0f};
    // The most tilt that keeps the feet above the bottom margin (tilting up lowers them).
    auto feetClear = [&](float pitch) {
        engine::Vector3 s = framing::Project(Apply(view, focus, {pitch, 1.0f}), focus);
        return s.z > 0.0f && s.y >= bottomMargin * view.height;
    };
    // Stays zero when the feet are already under the margin without any tilt, leaving only the
    // pull-back.
    float pitchCap = 0.0f;
    if (feetClear(0.0f)) {
        float lo = 0.0f, hi = std::max(0.0f, maxPitch);
        if (feetClear(hi)) {
            lo = hi;
        } else {
            // Bisection: lo always passes the feet test and hi always fails it, so the lo kept
            // afterwards is within the limit. Twenty halvings narrow 14 degrees to about 0.00001.
            for (int i = 0; i < 20; ++i) {
                float mid = 0.5f * (lo + hi);
                (feetClear(mid) ? lo : hi) = mid;
            }
        }
        pitchCap = lo;
    }
    // The most pull-back that keeps the character tall enough (its size goes as 1 / distance).
    framing::View tilted = Apply(view, focus, {pitchCap, 1.0f});
    const float tall = framing::Project(tilted, head).y - framing::Project(tilted, focus).y;
    // A character 50 pixels tall with a minimum of 44 allows a zoom of about 1.14; one 66 tall
    // would allow 1.5 but is held to a maxZoom of 1.35. One already too short gives 1, so no
    // pull-back. The inner max calls keep the divisor positive and the clamp's bounds in order.
    const float zoomCap = std::clamp(tall / std::max(1.0f, minFocusPixels), 1.0f, std::max(1.0f, maxZoom));
    // One path of corrections: tilt first, then pull back; find the least that clears the band.
    auto along = [&](float s) {
        // With a zoomCap of 1.3, s = 0.5 is half the tilt and no zoom, and s = 1.5 is the full
        // tilt with zoom 1.15. The feet test made at zoom 1 holds along the second half, because
        // zooming does not move the focus on the screen.
        return s <= 1.0f ? Correction{pitchCap * s, 1.0f} : Correction{pitchCap, 1.0f + (zoomCap - 1.0f) * (s - 1.0f)};
    };
    auto clear = [&](float s) { return Intrusion(Apply(view, focus, along(s)), top, corners) <= 0.0f; };
    if (!clear(2.0f)) return along(2.0f);
    float lo = 0.0f, hi = 2.0f;
    // Here hi is always a value that clears the band, which is why hi and not the midpoint is
    // returned.
    for (int i = 0; i < 20; ++i) {
        float mid = 0.5f * (lo + hi);
        (clear(mid) ? hi : lo) = mid;
    }
    return along(hi);
}

void HudFraming::LateUpdate() {
    auto* brain = GetComponent<engine::CameraBrain>();
    engine::VirtualCamera* cam = vcam.get();
    if (!brain || !brain->ActiveVirtualCamera()) {
        // The brain moved nothing this frame: a correction now would stack on the last one.
        weight_ = 0.0f;
        current_ = {};
        return;
    }
    float wantWeight = 0.0f;
    // During a blend to this camera the weight follows the blend's progress, so the correction
    // does not arrive ahead of the shot.
    if (cam && brain->ActiveVirtualCamera() == cam) wantWeight = brain->IsBlending() ? brain->blendProgress() : 1.0f;
    engine::Transform* focusT = cam ? cam->follow.get() : nullptr;
    // Resets once the fade-out is practically finished, or at once when there is nothing to
    // follow.
    if (!focusT || (wantWeight <= 0.0f && weight_ < 1e-3f)) {
        weight_ = 0.0f;
        current_ = {};
        return;
    }
    if (!found_) FindSubjects();
    const engine::Vector3 focus = focusT->position();
    auto* events = engine::FindSystem<engine::EventSystem>(engine::CurrentWorld());
    framing::View view;
    // Taken from the brain's output and not the transform, so that shake does not feed into the
    // solution and make it jitter.
    view.position = brain->output().position;
    view.rotation = brain->output().rotation;
    view.fieldOfView = brain->output().fieldOfView;
    view.width = events ? static_cast<float>(events->screenWidth()) : 1280.0f;
    view.height = events ? static_cast<float>(events->screenHeight()) : 720.0f;

    Correction want;
    if (wantWeight > 0.0f) {
        top_.clear();
        HudLayout::Measure(view.width, view.height, layout_);
        for (const HudLayout::Piece& p : layout_.pieces)
            if (p.edge == HudArea::Edge::Top) top_.push_back(p.rect);
        CollectSubjects(corners_);
        want = Solve(view, focus, top_, corners_);
    } else {
        want = current_;  // fading out: hold the last shape while the weight goes
    }
    const float dt = engine::Time::deltaTime();
    // The floor keeps the smoothing time above zero.
    const float st = std::max(0.01f, smoothTime);
    current_.pitch = engine::Mathf::SmoothDamp(current_.pitch, want.pitch, pitchVel_, st, dt);
    current_.zoom = engine::Mathf::SmoothDamp(current_.zoom, want.zoom, zoomVel_, st, dt);
    weight_ = engine::Mathf::SmoothDamp(weight_, wantWeight, weightVel_, st, dt);
    const float w = std::clamp(weight_, 0.0f, 1.0f);
    // The weight scales the distance from no correction, which is pitch 0 and zoom 1: pitch 10 and
    // zoom 1.3 at weight 0.5 give 5 and 1.15.
    const Correction applied{current_.pitch * w, 1.0f + (current_.zoom - 1.0f) * w};
    if (applied.pitch == 0.0f && applied.zoom == 1.0f) return;
    // Applied to what the brain put on the transform, shake included.
    framing::View shown = view;
    shown.position = transform().position();
    shown.rotation = transform().rotation();
    framing::View out = Apply(shown, focus, applied);
    transform().SetPositionAndRotation(out.position, out.rotation);
}
