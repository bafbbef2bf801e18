/*
 * Lays out and hit-tests the UI and turns pointer input and focus moves into handler calls.
 * Refresh rebuilds items_, a back-to-front list of graphics, from the registered canvases;
 * drawing, hit tests and focus search all read it, so it must run before them. OnInput feeds
 * submitted samples, then the device's, then scripted steps through ProcessPointer to Press, Move
 * and Release, which share data_ and pressed_ for a single gesture at a time. Submitting the focus
 * takes the same path, with a press and release at the control's centre.
 */
#include "engine/core/Guard.h"
#include "engine/core/Subsystem.h"
#include "engine/core/WorldAccess.h"
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace engine {

EventSystem::EventSystem(World& world) : world_(world) {}

// ---- screen -------------------------------------------------------------------------------------

Rect EventSystem::safeArea() const {
    Rect full{0, 0, static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)};
    // The area is stored as given and trimmed on each read, so it adapts when the resolution
    // changes later.
    if (!safeAreaSet_) return full;
    float x0 = Mathf::Clamp(safeArea_.xMin(), 0.0f, full.width),
          y0 = Mathf::Clamp(safeArea_.yMin(), 0.0f, full.height);
    // The far edges are clamped from the near ones up, so the size cannot go negative: x 1200 with
    // width 100 on a 1080 wide screen gives x 1080 and width 0.
    float x1 = Mathf::Clamp(safeArea_.xMax(), x0, full.width),
          y1 = Mathf::Clamp(safeArea_.yMax(), y0, full.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

void EventSystem::SetResolution(int width, int height) {
    // Throws before either side is stored, so a bad call leaves the old resolution in place.
    if (width < 1 || height < 1)
        throw std::invalid_argument("Screen resolution " + std::to_string(width) + "x" +
                                    std::to_string(height) +
                                    " is invalid: both sides must be at least 1 pixel");
    screenWidth_ = width;
    screenHeight_ = height;
    // Canvases follow at once, so screen-space queries right after a resize are right.
    for (auto& r : canvases_)
        if (Canvas* c = r.get()) c->PlaceOnScreen();
}

void EventSystem::SetSafeArea(Rect area) {
    // The negated comparisons also reject a NaN size. An area reaching past the screen is
    // accepted, because safeArea() trims it.
    if (!(area.width >= 0.0f) || !(area.height >= 0.0f) || !std::isfinite(area.x) || !std::isfinite(area.y))
        throw std::invalid_argument("Screen safe area (" + std::to_string(area.x) + ", " +
                                    std::to_string(area.y) + ", " + std::to_string(area.width) + ", " +
                                    std::to_string(area.height) +
                                    ") is invalid: position must be finite and size not negative");
    safeArea_ = area;
    safeAreaSet_ = true;
}

void EventSystem::SetDpi(float dpi) {
    if (!(dpi > 0.0f)) throw std::invalid_argument("Screen dpi " + std::to_string(dpi) + " must be positive");
    dpi_ = dpi;
}

namespace Screen {
// These functions forward to the EventSystem of the current world, so the values belong to that
// world rather than to the process.
int width() {
    return GetSystem<EventSystem>(CurrentWorld()).screenWidth();
}
int height() {
    return GetSystem<EventSystem>(CurrentWorld()).screenHeight();
}
Rect safeArea() {
    return GetSystem<EventSystem>(CurrentWorld()).safeArea();
}
float dpi() {
    return GetSystem<EventSystem>(CurrentWorld()).dpi();
}
void SetResolution(int w, int h) {
    GetSystem<EventSystem>(CurrentWorld()).SetResolution(w, h);
}
void SetSafeArea(Rect area) {
    GetSystem<EventSystem>(CurrentWorld()).SetSafeArea(area);
}
void ResetSafeArea() {
    GetSystem<EventSystem>(CurrentWorld()).ResetSafeArea();
}
void SetDpi(float d) {
    GetSystem<EventSystem>(CurrentWorld()).SetDpi(d);
}
}  // namespace Screen

// ---- canvases -----------------------------------------------------------------------------------

void EventSystem::RegisterCanvas(Canvas& c) {
    // Registering a canvas twice has no effect; a duplicate would be laid out and drawn twice.
    for (auto& r : canvases_)
        if (r.get() == &c) return;
    canvases_.emplace_back(&c);
}

void EventSystem::UnregisterCanvas(Canvas& c) {
    // Also drops references whose canvas is gone.
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return r.get() == &c || !r; });
}

void EventSystem::Refresh() {
    order_.clear();
    bool dead = false;
    for (auto& r : canvases_) {
        Canvas* c = r.get();
        if (!c) {
            // Only noted here, since erasing would upset the loop over the same vector.
            dead = true;
            continue;
        }
        // Nested canvases are laid out and drawn as part of the outer tree.
        if (c->isActiveAndEnabled() && c->isRootCanvas()) order_.push_back(c);
    }
    if (dead) std::erase_if(canvases_, [](const Ref<Canvas>& r) { return !r; });
    // Enable sequences are unique: a plain sort gives the same order without a buffer.
    std::sort(order_.begin(), order_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableSequence() < b->enableSequence();
    });
    items_.clear();
    for (Canvas* c : order_) {
        // Placement comes before the visit because the corners are taken from world matrices,
        // which depend on the root's transform.
        c->PlaceOnScreen();
        // The root's pivot is its middle, as PlaceOnScreen puts its origin at the screen centre: a
        // 1080x1920 canvas spans -540 to 540 across.
        Visit(c->transform(), c->size(), {0.5f, 0.5f}, GroupState{}, c->sortingOrder, true);
    }
}

// Adds the object's own item before descending into its children in order, which is what makes
// items_ run from back to front. The group state is passed by value, so one branch's groups do not
// leak into its siblings.
void EventSystem::Visit(Transform& t, Vector2 parentSize, Vector2 parentPivot, GroupState gs,
                        int sortingOrder, bool root) {
    SceneObject& o = t.sceneObject();
    // Returning here leaves out the whole subtree.
    if (!o.activeInHierarchy() || o.destroyRequested()) return;
    RectTransform* rt = nullptr;
    Graphic* graphic = nullptr;
    for (auto& comp : o.components()) {
        Component* c = comp.get();
        if (c->destroyRequested()) continue;
        // Both are final classes: an exact type test is enough and much cheaper than a cast.
        const std::type_info& type = typeid(*c);
        if (type == typeid(RectTransform)) {
            if (!rt) rt = static_cast<RectTransform*>(c);
        } else if (type == typeid(CanvasGroup)) {
            // The item is built after this loop, so a group listed after the graphic on the same
            // object still applies to it.
            if (auto* g = static_cast<CanvasGroup*>(c); g->enabled()) gs = g->Combine(gs);
        } else if (type != typeid(Transform) && !graphic) {
            if (auto* gr = dynamic_cast<Graphic*>(c); gr && gr->enabled()) graphic = gr;
        }
    }
    Vector2 mySize{0, 0}, myPivot{0, 0};
    // The canvas size is used as it is: PlaceOnScreen has already set the root's transform, so it
    // is not laid out as a child.
    if (root) {
        mySize = parentSize;
        myPivot = parentPivot;
    } else if (rt) {
        mySize = rt->LayoutAsChild(parentSize, parentPivot);
        myPivot = rt->authoredPivot();
    }
    // Without a RectTransform nothing is drawn for this object, and its children are laid out
    // against a parent of size zero.
    if (graphic && rt) {
        UiDrawItem item;
        item.graphic = graphic;
        item.canvasSortingOrder = sortingOrder;
        // The rectangle in local space, with the pivot at the origin: size 200x100 and pivot (0.5,
        // 0) give x -100 to 100 and y 0 to 100.
        Rect r{-myPivot.x * mySize.x, -myPivot.y * mySize.y, mySize.x, mySize.y};
        const Matrix4x4& m = t.localToWorldMatrix();
        // The order is bottom left, top left, top right, bottom right. InQuad takes its edges from
        // corners 0, 1 and 3, and the focus code treats 0 and 2 as a diagonal, so keep it.
        item.corners[0] = m.MultiplyPoint3x4({r.xMin(), r.yMin(), 0});
        item.corners[1] = m.MultiplyPoint3x4({r.xMin(), r.yMax(), 0});
        item.corners[2] = m.MultiplyPoint3x4({r.xMax(), r.yMax(), 0});
        item.corners[3] = m.MultiplyPoint3x4({r.xMax(), r.yMin(), 0});
        item.color = graphic->color;
        item.color.a *= gs.alpha;
        item.interactable = gs.interactable;
        item.blocksRaycasts = gs.blocksRaycasts;
        items_.push_back(item);
    }
    for (Transform* c : t.children()) Visit(*c, mySize, myPivot, gs, sortingOrder, false);
}

// The list is a member that is refilled by the next call, so callers should not hold on to its
// items.
const std::vector<UiDrawItem>& EventSystem::BuildDrawList() {
    Refresh();
    drawList_.clear();
    // Fully transparent graphics are not drawn but stay in items_, so they can still be hit.
    for (const UiDrawItem& it : items_)
        if (it.color.a > 0.0f) drawList_.push_back(it);
    return drawList_;
}

namespace {
// The corners span a parallelogram (any rotation or scale of a rectangle).
bool InQuad(const Vector3 (&c)[4], Vector2 p) {
    Vector2 o{c[0].x, c[0].y};
    Vector2 up{c[1].x - o.x, c[1].y - o.y}, right{c[3].x - o.x, c[3].y - o.y};
    // Solves d = u * up + r * right; the point is inside when both factors lie in 0 to 1. With up
    // (0, 100), right (200, 0) and d (50, 25), det is -20000 and both factors come out as 0.25.
    // Dividing by det keeps its sign, so mirrored quads work too.
    float det = up.x * right.y - up.y * right.x;
    if (!(std::fabs(det) > 0.0f)) return false;  // no area (zero scale), or not a number
    Vector2 d = p - o;
    float u = (d.x * right.y - d.y * right.x) / det, r = (up.x * d.y - up.y * d.x) / det;
    return u >= 0.0f && u <= 1.0f && r >= 0.0f && r <= 1.0f;
}
}  // namespace

const UiDrawItem* EventSystem::HitTest(Vector2 p) const {
    // Walks from the top down, so the first match is the one the player sees. The pointer leads
    // into items_ and is valid only until the next Refresh.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        // Graphics that do not take hits are passed over, letting the point reach what lies
        // beneath.
        if (!it->blocksRaycasts || !it->graphic->raycastTarget) continue;
        if (InQuad(it->corners, p)) return &*it;
    }
    return nullptr;
}

// ---- pointer dispatch ---------------------------------------------------------------------------

namespace {

template <class I>
bool Handles(const SceneObject& o) {
    for (auto& c : o.components()) {
        if (c->destroyRequested() || !dynamic_cast<I*>(c.get())) continue;
        auto* b = dynamic_cast<Behaviour*>(c.get());
        // A handler that is not a Behaviour has no enabled state and counts as active.
        if (!b || b->isActiveAndEnabled()) return true;
    }
    return false;
}

// The first object from o upwards with an active handler of I.
template <class I>
SceneObject* FindHandler(SceneObject* o) {
    // The climb lets a hit on a button's label reach the button above it in the hierarchy.
    for (; o; o = o->transform().parent() ? &o->transform().parent()->sceneObject() : nullptr)
        if (o->activeInHierarchy() && Handles<I>(*o)) return o;
    return nullptr;
}

// Calls every active handler of I on the object, each as its own callback boundary.
template <class I, class F>
void Execute(SceneObject* o, const char* callback, F&& call) {
    if (!o) return;
    // A handler may destroy the object or change its components. The reference tells the loop when
    // the object is gone, and the index with a fresh size on each pass survives a list that grows
    // or shrinks.
    Ref<SceneObject> keep(o);
    for (size_t i = 0; keep && i < o->components().size(); ++i) {
        Component* c = o->components()[i].get();
        if (c->destroyRequested()) continue;
        I* h = dynamic_cast<I*>(c);
        if (!h) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
        Guard(c, callback, [&] { call(*h); });
    }
}

bool Interactable(const SceneObject* o) {
    return o && CanvasGroup::EffectiveAt(*o).interactable;
}

}  // namespace

SceneObject* EventSystem::HitObject(Vector2 p) {
    // Rebuilt for each query, since an earlier handler may have moved or hidden elements.
    Refresh();
    const UiDrawItem* hit = HitTest(p);
    if (!hit || !hit->interactable) {
        // A non-interactable element swallows the press without reacting.
        return nullptr;
    }
    return &hit->graphic->sceneObject();
}

void EventSystem::Press(Vector2 p) {
    // A press while one is already held first ends the old gesture at its last position, so its
    // element still gets its release.
    if (pressed_) Release(data_.position);
    data_ = PointerEventData{};
    data_.position = data_.pressPosition = p;
    SceneObject* hit = HitObject(p);
    data_.pointerEnter = hit;
    // Set even when nothing was hit, so the matching Release is processed and the gesture ends.
    pressed_ = true;
    data_.eligibleForClick = true;
    if (!hit) return;
    SceneObject* down = FindHandler<IPointerDownHandler>(hit);
    SceneObject* drag = FindHandler<IDragHandler>(hit);
    // A down handler is preferred over a click handler. The drag target is looked up separately,
    // so a button inside a scrolling list can take the press while the list takes the drag.
    SceneObject* press = down ? down : FindHandler<IPointerClickHandler>(hit);
    data_.pointerPress = press;
    data_.pointerDrag = drag;
    if (down && Interactable(down))
        Execute<IPointerDownHandler>(down, "OnPointerDown",
                                     [&](IPointerDownHandler& h) { h.OnPointerDown(data_); });
}

void EventSystem::Move(Vector2 p) {
    // Measured from the last known position, so the delta must be taken before the position is
    // overwritten.
    data_.delta = p - data_.position;
    data_.position = p;
    if (!pressed_ || (data_.delta.x == 0.0f && data_.delta.y == 0.0f)) return;
    SceneObject* drag = data_.pointerDrag.get();
    // Checked on each move, because the target may be destroyed, hidden or disabled in the middle
    // of a drag.
    if (!drag || !drag->activeInHierarchy() || !Interactable(drag)) return;
    data_.dragging = true;
    Execute<IDragHandler>(drag, "OnDrag", [&](IDragHandler& h) { h.OnDrag(data_); });
}

void EventSystem::Release(Vector2 p) {
    if (!pressed_) return;
    // Delivers the last stretch of movement first, so drag handlers see the final position before
    // the release.
    if (p.x != data_.position.x || p.y != data_.position.y) Move(p);
    // Cleared before any handler runs: a Release from inside one returns at once, and a Press does
    // not end this gesture a second time.
    pressed_ = false;
    // The release always reaches the element that got the press, so it can reset its state.
    SceneObject* press = data_.pointerPress.get();
    if (press && press->activeInHierarchy())
        Execute<IPointerUpHandler>(press, "OnPointerUp", [&](IPointerUpHandler& h) { h.OnPointerUp(data_); });
    // Read again because OnPointerUp may have destroyed the object, in which case the reference
    // now gives null.
    press = data_.pointerPress.get();
    SceneObject* hit = HitObject(p);
    data_.pointerEnter = hit;
    SceneObject* click = hit ? FindHandler<IPointerClickHandler>(hit) : nullptr;
    // A click needs press and release to lead to the same object, so sliding off a button before
    // letting go does not click it. Move leaves eligibleForClick alone, so dragging within the
    // object does not cancel the click by itself.
    if (click && click == press && data_.eligibleForClick) {
        data_.clickCount = 1;
        Execute<IPointerClickHandler>(click, "OnPointerClick",
                                      [&](IPointerClickHandler& h) { h.OnPointerClick(data_); });
    }
    // The position is kept, as the next Move computes its delta from it.
    data_.pointerPress = nullptr;
    data_.pointerDrag = nullptr;
    data_.dragging = false;
    data_.eligibleForClick = false;
}

void EventSystem::ProcessPointer(const PointerSample& s) {
    switch (s.action) {
        case PointerAction::Press:
            Press(s.position);
            break;
        case PointerAction::Move:
            Move(s.position);
            break;
        case PointerAction::Release:
            Release(s.position);
            break;
    }
}

void EventSystem::SubmitPointer(PointerAction action, Vector2 position) {
    // Only queued; the handlers run in OnInput.
    pending_.push_back({action, position});
}

void EventSystem::ClearScript() {
    script_.clear();
    // The index points into the list just emptied, so both are reset together.
    scriptHead_ = 0;
    scriptWait_ = 0;
}

void EventSystem::RunScript() {
    // Counts down once per call: after a Wait of 2, the next call returns here and the one after
    // that goes on with the steps. A Wait of 1 resumes on the next call.
    if (scriptWait_ > 0) {
        --scriptWait_;
        if (scriptWait_ > 0) return;
    }
    while (scriptHead_ < script_.size()) {
        // Copy: a handler may queue more steps and grow the list.
        ScriptStep step = script_[scriptHead_++];
        if (step.kind == ScriptStep::Kind::Wait) {
            // A wait of zero or fewer frames is skipped, and the following step runs in the same
            // frame.
            if (step.frames > 0) {
                scriptWait_ = step.frames;
                break;
            }
            continue;
        }
        if (tap_) tap_(step.sample);
        ProcessPointer(step.sample);
    }
    // The list is dropped once all steps are read. A Wait at the very end may still be counting
    // then, which is why OnInput also tests scriptWait_.
    if (scriptHead_ >= script_.size()) {
        script_.clear();
        scriptHead_ = 0;
    }
}

void EventSystem::ReadDevice() {
    const InputState* in = FindSystem<InputState>(world_);
    if (!in) return;
    // The first finger when there are touches, else the left mouse button.
    if (in->touchCount() > 0) {
        const Touch& t = in->GetTouch(0);
        switch (t.phase) {
            case TouchPhase::Began:
                pending_.push_back({PointerAction::Press, t.position});
                break;
            case TouchPhase::Moved:
                pending_.push_back({PointerAction::Move, t.position});
                break;
            case TouchPhase::Ended:
                pending_.push_back({PointerAction::Release, t.position});
                break;
            // A resting finger queues nothing, yet the return below still keeps the mouse from
            // being read.
            case TouchPhase::Stationary:
                break;
        }
        return;
    }
    Vector2 p = in->mousePosition();
    // Press, move, release in this order, so a button pressed and let go within one frame gives a
    // full click. The frame of the press queues no move, since the press carries the position.
    if (in->GetMouseButtonDown(0)) pending_.push_back({PointerAction::Press, p});
    if (in->GetMouseButton(0) && !in->GetMouseButtonDown(0) &&
        (in->mouseDelta().x != 0.0f || in->mouseDelta().y != 0.0f))
        pending_.push_back({PointerAction::Move, p});
    if (in->GetMouseButtonUp(0)) pending_.push_back({PointerAction::Release, p});
}

void EventSystem::OnInput() {
    // Everything queued so far was submitted; the device's samples join below.
    if (tap_)
        for (const PointerSample& s : pending_) tap_(s);
    // Called after the loop above, so tap_ does not get the device's samples.
    ReadDevice();
    if (!pending_.empty()) {
        // Swapped out before dispatch: a handler that submits a pointer sample adds to pending_,
        // not to the vector being looped over, and that sample waits for the next OnInput.
        applying_.swap(pending_);
        for (const PointerSample& s : applying_) ProcessPointer(s);
        applying_.clear();
    }
    if (scriptHead_ < script_.size() || scriptWait_ > 0) RunScript();
}

}  // namespace engine

namespace engine {
namespace {
// The root counts as under itself, and a null object is under nothing.
bool Under(const SceneObject* o, const SceneObject* root) {
    for (const Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
        if (&t->sceneObject() == root) return true;
    return false;
}
}  // namespace

void EventSystem::CollectFocusTargets(SceneObject* root) {
    targets_.clear();
    if (!root || !root->activeInHierarchy()) return;
    Refresh();
    for (const UiDrawItem& item : items_) {
        if (!item.interactable || !item.blocksRaycasts || !item.graphic->raycastTarget) continue;
        SceneObject* g = &item.graphic->sceneObject();
        if (!Under(g, root) || (ring_ && g == ring_.get())) continue;
        SceneObject* down = FindHandler<IPointerDownHandler>(g);
        SceneObject* handler = down ? down : FindHandler<IPointerClickHandler>(g);
        if (!handler || !Interactable(handler)) continue;
        // Several graphics can lead to one control, such as a background and its label. The first
        // in draw order supplies the centre and extents.
        bool seen = false;
        for (const FocusTarget& t : targets_) seen = seen || t.object == handler;
        if (seen) continue;
        // The midpoint of a diagonal, which is the centre even when the control is rotated.
        Vector2 c{(item.corners[0].x + item.corners[2].x) * 0.5f,
                  (item.corners[0].y + item.corners[2].y) * 0.5f};
        // A control covered at its centre is left out, because a press there would go elsewhere;
        // SubmitFocus relies on this. Handlers are compared rather than graphics, so a button's
        // own label does not count as a cover.
        const UiDrawItem* top = HitTest(c);
        if (!top || !top->interactable) continue;
        SceneObject* topObject = &top->graphic->sceneObject();
        SceneObject* topDown = FindHandler<IPointerDownHandler>(topObject);
        if ((topDown ? topDown : FindHandler<IPointerClickHandler>(topObject)) != handler) continue;
        // Rotation or a negative scale can swap the corners, so each axis is sorted.
        Vector2 lo{std::min(item.corners[0].x, item.corners[2].x),
                   std::min(item.corners[0].y, item.corners[2].y)};
        Vector2 hi{std::max(item.corners[0].x, item.corners[2].x),
                   std::max(item.corners[0].y, item.corners[2].y)};
        targets_.push_back({handler, c, lo, hi});
    }
}

void EventSystem::FocusTargets(SceneObject* root, std::vector<SceneObject*>& out) {
    CollectFocusTargets(root);
    out.clear();
    for (const FocusTarget& t : targets_) out.push_back(t.object);
}

bool EventSystem::MoveFocus(SceneObject* root, Vector2 direction) {
    CollectFocusTargets(root);
    // With nothing to focus, the old focus is dropped and the ring hidden.
    if (targets_.empty()) {
        ClearFocus();
        return false;
    }
    // Stays null when the focused object is gone or no longer a target, and the search then starts
    // afresh.
    const FocusTarget* current = nullptr;
    for (const FocusTarget& t : targets_)
        if (t.object == focus_.get()) current = &t;
    const FocusTarget* best = nullptr;
    // A larger y is higher on the screen. Centres within 1 pixel in height count as one row, where
    // the smaller x wins: (100, 500) beats (300, 500.5).
    if (!current) {
        // Nothing focused yet: the top-left control, reading order.
        for (const FocusTarget& t : targets_)
            if (!best || t.centre.y > best->centre.y + 1.0f ||
                (std::abs(t.centre.y - best->centre.y) <= 1.0f && t.centre.x < best->centre.x))
                best = &t;
    } else {
        // The nearest control ahead in the direction. Controls in line with the current one (their
        // extents overlap across the direction) come before ones off to the side, so a step down
        // from a toggle reaches the wide button under it rather than a corner button beyond.
        const bool vertical = std::abs(direction.y) >= std::abs(direction.x);
        // Snaps to the stronger axis, vertical on a tie. A zero direction therefore moves down.
        const Vector2 dir = vertical ? Vector2{0, direction.y > 0 ? 1.0f : -1.0f}
                                     : Vector2{direction.x > 0 ? 1.0f : -1.0f, 0};
        float bestScore = 0;
        bool bestInLine = false;
        for (const FocusTarget& t : targets_) {
            if (&t == current) continue;
            Vector2 d = t.centre - current->centre;
            float along = d.x * dir.x + d.y * dir.y;
            // Skips controls behind the current one or level with it.
            if (along <= 1.0f) continue;
            float across = std::abs(vertical ? d.x : d.y);
            bool inLine = vertical ? (t.min.x < current->max.x && t.max.x > current->min.x)
                                   : (t.min.y < current->max.y && t.max.y > current->min.y);
            // Sideways distance counts double: 100 ahead and 50 across scores 200. A control in
            // line still wins over it at a distance of 300, as the score only decides between two
            // of the same sort.
            float score = inLine ? along : along + 2.0f * across;
            if (!best || (inLine && !bestInLine) || (inLine == bestInLine && score < bestScore)) {
                best = &t;
                bestScore = score;
                bestInLine = inLine;
            }
        }
        if (!best) best = current;  // at the edge: stay
    }
    focus_ = Ref<SceneObject>(best->object);
    ShowRing();
    return true;
}

bool EventSystem::SubmitFocus(SceneObject* root) {
    SceneObject* f = focus_.get();
    if (!f) return false;
    // Collected again, since the control may have been covered, disabled or moved out of root
    // since it got the focus.
    CollectFocusTargets(root);
    for (const FocusTarget& t : targets_)
        if (t.object == f) {
            // Dispatched at once rather than queued, so the handlers have run by the time this
            // returns.
            ProcessPointer({PointerAction::Press, t.centre});
            ProcessPointer({PointerAction::Release, t.centre});
            return true;
        }
    return false;
}

void EventSystem::ClearFocus() {
    focus_ = Ref<SceneObject>();
    // The ring is hidden, not destroyed, so ShowRing can use it again.
    if (SceneObject* r = ring_.get()) r->SetActive(false);
}

void EventSystem::ShowRing() {
    SceneObject* f = focus_.get();
    if (!f) return;
    SceneObject* r = ring_.get();
    // The ring is a child of the focused control and can be destroyed along with it; the reference
    // is then null and a new ring is made.
    if (!r) {
        r = SceneObject::Create("FocusRing", &f->transform());
        auto* rt = r->AddComponent<RectTransform>();
        rt->SetAnchors({0, 0}, {1, 1});
        rt->SetSizeDelta({14, 14});
        auto* image = r->AddComponent<Image>();
        image->color = Color(1.0f, 0.85f, 0.2f, 0.4f);
        // HitTest skips it, so the ring lying on top does not take the presses meant for the
        // control.
        image->raycastTarget = false;
        ring_ = Ref<SceneObject>(r);
    } else if (r->transform().parent() != &f->transform()) {
        r->transform().SetParent(&f->transform(), false);
        if (auto* rt = r->GetComponent<RectTransform>()) {
            rt->SetAnchors({0, 0}, {1, 1});
            rt->SetSizeDelta({14, 14});
        }
    }
    // The control's own shape, when it has one (rounded buttons get a rounded highlight).
    if (auto* ringImage = r->GetComponent<Image>()) {
        const Image* own = f->GetComponent<Image>();
        // A control without an image clears the sprite left from the previous one.
        ringImage->sprite = own ? own->sprite : Ref<Sprite>();
        ringImage->type = own ? own->type : Image::Type::Simple;
    }
    // Last among its siblings, so it is drawn over the control and its label.
    r->transform().SetAsLastSibling();
    // ClearFocus may have switched the ring off.
    r->SetActive(true);
}

}  // namespace engine
