/*
 * Projects points between the world, the 0..1 viewport and screen pixels, and finds the cameras in
 * use. Enabling puts a camera into its world's RenderScene and disabling takes it out; main and
 * allCameras read that list for the current world. A screen point is first mapped through rect
 * into viewport space, then through the projection settings and the transform's pose into the
 * world; world points take the same steps in reverse. The overloads without a size use the stored
 * target size, so SetTargetSize must be up to date before they are called.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/WorldAccess.h"
#include "engine/render/RenderScene.h"

namespace engine {
namespace {
// The tag that marks the main camera, interned once.
const Tag kMainCamera{"MainCamera"};
}  // namespace

// The target size and the aspect override are runtime state and are not visited.
void Camera::Reflect(FieldVisitor& v) {
    Behaviour::Reflect(v);
    v.Field("clearFlags", clearFlags);
    v.Field("backgroundColor", backgroundColor);
    v.Field("cullingMask", cullingMask);
    v.Field("orthographic", orthographic);
    v.Field("orthographicSize", orthographicSize);
    v.Field("fieldOfView", fieldOfView);
    v.Field("nearClipPlane", nearClipPlane);
    v.Field("farClipPlane", farClipPlane);
    v.Field("rect", rect);
    v.Field("depth", depth);
    v.Field("depthTextureMode", depthTextureMode);
}

void Camera::OnEnable() {
    if (Scene* s = sceneObject().scene()) RenderScene::Get(s->world()).Add(this);
}

// Find may return null, in which case there is no list to leave.
void Camera::OnDisable() {
    if (Scene* s = sceneObject().scene())
        if (RenderScene* rs = RenderScene::Find(s->world())) rs->Remove(this);
}

Camera* Camera::main() {
    World* w = CurrentWorldOrNull();
    if (!w) return nullptr;
    RenderScene* rs = RenderScene::Find(*w);
    if (!rs) return nullptr;
    Camera* first = nullptr;
    int candidates = 0;
    for (Camera* c : rs->cameras()) {
        // The list can still hold cameras whose destruction was requested, so being listed is not
        // enough.
        if (c->destroyRequested() || !c->isActiveAndEnabled() || !c->CompareTag(kMainCamera)) continue;
        Scene* s = c->sceneObject().scene();
        if (!s || !s->isLoaded()) continue;
        if (!first) first = c;
        ++candidates;
    }
    // With a single match the order cannot matter, which spares the walk over the scene objects
    // below.
    if (candidates <= 1) return first;
    // Several: the first in hierarchy order wins, as a scene walk would find it.
    for (auto& scene : ScenesOf(*w)) {
        if (!scene->isLoaded()) continue;
        Camera* found = nullptr;
        scene->ForEachObject([&](SceneObject* o) {
            if (found || !o->CompareTag(kMainCamera) || !o->activeInHierarchy()) return;
            for (auto& comp : o->components())
                if (auto* c = dynamic_cast<Camera*>(comp.get());
                    c && !c->destroyRequested() && c->isActiveAndEnabled()) {
                    found = c;
                    return;
                }
        });
        if (found) return found;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    World* w = CurrentWorldOrNull();
    if (!w) return out;
    if (RenderScene* rs = RenderScene::Find(*w))
        for (Camera* c : rs->cameras())
            if (!c->destroyRequested() && c->isActiveAndEnabled()) out.push_back(c);
    // The sort must be stable so that cameras of equal depth keep their order in the RenderScene
    // list.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::SetTargetSize(int width, int height) {
    // At least one pixel each way, so a zero-sized target still gives a usable aspect.
    targetWidth_ = width > 0 ? width : 1;
    targetHeight_ = height > 0 ? height : 1;
}

float Camera::AspectFor(float screenWidth, float screenHeight) const {
    if (aspectOverride_ > 0) return aspectOverride_;
    float h = screenHeight * rect.height;
    float wpx = screenWidth * rect.width;
    return h > 0 && wpx > 0 ? wpx / h : 1.0f;
}

float Camera::aspect() const {
    return AspectFor(static_cast<float>(targetWidth_), static_cast<float>(targetHeight_));
}

// The scale is fixed at one, so a scaled object or parent does not stretch the view or change
// view-space distances.
Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform& t = transform();
    return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one());
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    return cameraToWorldMatrix().inverse();
}

Matrix4x4 Camera::ProjectionMatrix(float a) const {
    if (orthographic) {
        float h = orthographicSize, w = orthographicSize * a;
        return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::ViewProjection(float screenWidth, float screenHeight) const {
    return ProjectionMatrix(AspectFor(screenWidth, screenHeight)) * worldToCameraMatrix();
}

// z is the view-space distance, not the projected depth, because ViewportToWorld needs that
// distance to undo the projection.
Vector3 Camera::WorldToViewport(Vector3 p, float a) const {
    Vector3 local = worldToCameraMatrix().MultiplyPoint3x4(p);
    Vector3 ndc = ProjectionMatrix(a).MultiplyPoint(local);
    return {(ndc.x + 1.0f) * 0.5f, (ndc.y + 1.0f) * 0.5f, local.z};
}

Vector3 Camera::ViewportToWorld(Vector3 vp, float a) const {
    // The perspective half height grows with distance: at 60 degrees and z = 10 it is 10 *
    // tan(30°), about 5.77. The orthographic one is the same at every distance.
    float halfH = orthographic ? orthographicSize : vp.z * std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
    float halfW = halfH * a;
    Vector3 local{(vp.x * 2.0f - 1.0f) * halfW, (vp.y * 2.0f - 1.0f) * halfH, vp.z};
    return cameraToWorldMatrix().MultiplyPoint3x4(local);
}

// The incoming z is ignored. Orthographic rays all run along forward, while perspective rays fan
// out from the camera position through the point on the near plane.
Ray Camera::ViewportRay(Vector3 vp, float a) const {
    // Rays start on the near plane, so picking never hits what lies behind it.
    Vector3 onNear = ViewportToWorld({vp.x, vp.y, nearClipPlane}, a);
    if (orthographic) return Ray(onNear, transform().forward());
    return Ray(onNear, onNear - transform().position());
}

// Removes the rect's offset and size: with w = 1280, r.x = 0.5 and r.width = 0.5, pixel 960
// becomes (960 - 640) / 640 = 0.5. A zero-sized viewport gives 0.
static Vector3 ScreenToViewport(const Rect& r, Vector3 s, float w, float h) {
    float vw = r.width * w, vh = r.height * h;
    return {vw != 0 ? (s.x - r.x * w) / vw : 0.0f, vh != 0 ? (s.y - r.y * h) / vh : 0.0f, s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 p, float w, float h) const {
    Vector3 vp = WorldToViewport(p, AspectFor(w, h));
    return {rect.x * w + vp.x * rect.width * w, rect.y * h + vp.y * rect.height * h, vp.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s, float w, float h) const {
    return ViewportToWorld(ScreenToViewport(rect, s, w, h), AspectFor(w, h));
}

Ray Camera::ScreenPointToRay(Vector3 s, float w, float h) const {
    return ViewportRay(ScreenToViewport(rect, s, w, h), AspectFor(w, h));
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const {
    return WorldToScreenPoint(p, static_cast<float>(targetWidth_), static_cast<float>(targetHeight_));
}
Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    return ScreenToWorldPoint(s, static_cast<float>(targetWidth_), static_cast<float>(targetHeight_));
}
Ray Camera::ScreenPointToRay(Vector3 s) const {
    return ScreenPointToRay(s, static_cast<float>(targetWidth_), static_cast<float>(targetHeight_));
}

Vector3 Camera::WorldToViewportPoint(Vector3 p) const {
    return WorldToViewport(p, aspect());
}
Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    return ViewportToWorld(vp, aspect());
}
Ray Camera::ViewportPointToRay(Vector3 vp) const {
    return ViewportRay(vp, aspect());
}

}  // namespace engine
