/*
 * Compares the screen size and the HUD's free area with the last ones seen and reframes only when
 * they differ. Reframe starts from the authored position each time, gathers the arena's corner
 * points, and has framing::FitInto work out a new view if their screen box leaves the free area.
 * Since it does not start from the current position, repeated changes do not add up, and the
 * camera returns once there is room again.
 */
#include "presentation/camera/ArenaFraming.h"

#include <algorithm>

#include "engine/core/Subsystem.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/vcam/VirtualCamera.h"
#include "presentation/camera/HudArea.h"

void ArenaFraming::Reflect(engine::FieldVisitor& v) {
    v.Field("subjectTags", subjectTags);
    v.Field("worldMargin", worldMargin);
    v.Field("screenMargin", screenMargin);
}

bool ArenaFraming::HasSubjectTag(const engine::SceneObject& o) const {
    // Starts at the object itself and climbs to the root, so one tag on a parent covers the
    // renderers beneath it.
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (std::find(subjectTags.begin(), subjectTags.end(), t->sceneObject().tag()) != subjectTags.end()) return true;
    return false;
}

void ArenaFraming::CollectSubjects(std::vector<engine::Vector3>& out) const {
    out.clear();
    engine::RenderScene* scene = engine::RenderScene::Find(engine::CurrentWorld());
    if (!scene) return;
    const engine::Vector3 pad{worldMargin, worldMargin, worldMargin};
    for (engine::Renderer* r : scene->renderers()) {
        if (!r->isActiveAndEnabled() || !HasSubjectTag(r->sceneObject())) continue;
        engine::Bounds b = r->bounds();
        b.extents = b.extents + pad;
        framing::AddCorners(b, out);
    }
}

framing::View ArenaFraming::AuthoredView(float w, float h) const {
    framing::View v;
    // Before the first Reframe the current position stands in for the authored one.
    v.position = haveAuthored_ ? authored_ : transform().position();
    v.rotation = transform().rotation();
    if (auto* cam = GetComponent<engine::VirtualCamera>()) v.fieldOfView = cam->fieldOfView;
    v.width = w;
    v.height = h;
    return v;
}

bool ArenaFraming::Reframe(float w, float h) {
    // Latched once, before the first move; taken later, an adjusted position would pass for the
    // authored one.
    if (!haveAuthored_) {
        authored_ = transform().position();
        haveAuthored_ = true;
    }
    framing::View v = AuthoredView(w, h);
    CollectSubjects(scratch_);
    HudLayout hud = HudLayout::Measure(w, h);
    engine::Rect free = hud.free;
    // Capped at a quarter of the shorter side so the margins cannot use up the area: a free part
    // of 400 x 40 gives m = 10 and leaves 380 x 20.
    const float m = std::min(screenMargin, 0.25f * std::min(free.width, free.height));
    free = engine::Rect(free.x + m, free.y + m, free.width - 2 * m, free.height - 2 * m);
    engine::Rect box;
    bool moved = false;
    if (framing::ScreenBox(v, scratch_, box) && !framing::Inside(box, free)) {
        // Never nearer to the arena than the authored view: it only makes room.
        float nearest = 1e30f;
        for (const engine::Vector3& p : scratch_) nearest = std::min(nearest, framing::Project(v, p).z);
        moved = framing::FitInto(v, scratch_, free, std::max(1.0f, nearest));
    }
    // v still holds the authored position when no fit was needed, so this also undoes an earlier
    // move.
    if (transform().position() != v.position) transform().SetPosition(v.position);
    return moved;
}

void ArenaFraming::LateUpdate() {
    // Runs before the brain reads this camera only when it comes first; the change then shows a
    // frame later, which the start view never notices.
    auto* events = engine::FindSystem<engine::EventSystem>(engine::CurrentWorld());
    const float w = events ? static_cast<float>(events->screenWidth()) : 1280.0f;
    const float h = events ? static_cast<float>(events->screenHeight()) : 720.0f;
    const engine::Rect free = HudLayout::Measure(w, h).free;
    std::vector<float> key{w, h, free.x, free.y, free.width, free.height};
    // lastKey_ starts empty, so the first call gets past this test and reframes.
    if (key == lastKey_) return;
    lastKey_ = std::move(key);
    Reframe(w, h);
}
