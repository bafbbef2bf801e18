#pragma once
// The UI's part of the frame: screen state, the canvases, layout, the draw list and pointer input.
//
// In the input phase it applies the pointer samples that arrived (the device input state's left
// mouse button or first finger, samples given to SubmitPointer, and ScriptedPointer scripts).
// Each press and release lays the canvases out and hit-tests the graphics top-down: the last
// drawn first, skipping inactive objects, disabled graphics, graphics that are not raycast
// targets and graphics under a panel group that does not block raycasts. A graphic under a panel
// group that is not interactable still takes the hit (so it blocks what lies under it) but no
// handler of that element is called. Alpha does not matter: an invisible panel that blocks
// raycasts still blocks. Frames without pointer input cost nothing here; the draw list lays the
// canvases out when the renderer asks for it.
//
// One pointer is tracked (a mouse or the first finger).

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Canvas;
class Graphic;

enum class PointerAction { Press, Move, Release };

struct PointerSample {
    PointerAction action = PointerAction::Move;
    Vector2 position;
};

// One graphic in drawing order, with what the group state above it made of it.
struct UiDrawItem {
    const Graphic* graphic = nullptr;  // valid until the hierarchy changes
    int canvasSortingOrder = 0;
    Vector3 corners[4];  // screen pixels: bottom-left, top-left, top-right, bottom-right
    Color color;         // the graphic's colour with the effective group alpha applied
    bool interactable = true;
    bool blocksRaycasts = true;
};

class EventSystem final : public Subsystem {
public:
    explicit EventSystem(World& world);
    // After the platform's device polling, so its samples apply in the same frame.
    int Order() const override { return 100; }
    void OnInput() override;

    // ---- screen --------------------------------------------------------------------------------
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    Rect safeArea() const;
    float dpi() const { return dpi_; }
    void SetResolution(int width, int height);
    void SetSafeArea(Rect area);
    void ResetSafeArea() { safeAreaSet_ = false; }
    void SetDpi(float dpi);

    // ---- canvases ------------------------------------------------------------------------------
    void RegisterCanvas(Canvas& c);
    void UnregisterCanvas(Canvas& c);
    uint64_t NextCanvasSequence() { return ++canvasSequence_; }

    // Lays out every canvas and rebuilds the ordered list of graphics.
    void Refresh();
    // Refresh, then the graphics in drawing order (first drawn first). Invisible items (effective
    // alpha 0) are left out. The list is reused from frame to frame.
    const std::vector<UiDrawItem>& BuildDrawList();
    // The topmost graphic that takes a hit at the point, from the last Refresh; nullptr if none.
    // A hit is a point on the graphic's rectangle as laid out (edges included).
    const UiDrawItem* HitTest(Vector2 screenPoint) const;

    // ---- pointer -------------------------------------------------------------------------------
    // A sample from the device; applied in the next input phase, in arrival order.
    void SubmitPointer(PointerAction action, Vector2 position);
    void ProcessPointer(const PointerSample& s);
    bool pointerPressed() const { return pressed_; }
    const PointerEventData& pointerData() const { return data_; }

    // ---- focus: menus driven by a gamepad --------------------------------------------------------
    // The controls under `root` that would take a press now: a raycast-target graphic under
    // interactable groups whose object (or a parent) handles a press, and that is the topmost hit
    // at its own centre (so controls hidden under another panel are left out). Laid out fresh.
    void FocusTargets(SceneObject* root, std::vector<SceneObject*>& out);
    // Moves the focus to the nearest target in the direction (screen axes, y up); with nothing
    // under root focused, to the top-left target. False when root has no target.
    bool MoveFocus(SceneObject* root, Vector2 direction);
    // A press and release at the centre of the focused control, as a finger would make them.
    // False when nothing is focused or it no longer takes presses.
    bool SubmitFocus(SceneObject* root);
    void ClearFocus();
    SceneObject* focused() const { return focus_.get(); }
    // The highlight drawn over the focused control (created on first focus).
    SceneObject* focusRing() const { return ring_.get(); }

    // Scripted input: steps run in order, one batch per frame, a wait ending the frame's batch.
    struct ScriptStep {
        enum class Kind { Pointer, Wait } kind = Kind::Pointer;
        PointerSample sample;
        int frames = 0;
    };
    void EnqueueScript(const ScriptStep& step) {
        if (step.kind == ScriptStep::Kind::Pointer) scriptLast_ = step.sample.position;
        script_.push_back(step);
    }
    // Where the pointer will be once the queued script has run.
    Vector2 scriptCursor() const { return scriptPending() ? scriptLast_ : data_.position; }
    bool scriptPending() const { return scriptHead_ < script_.size(); }
    void ClearScript();

    // Replays: called for every scripted or submitted sample as it is applied (not for those
    // read from the device state, which a replay of the device events makes again).
    void SetSampleTap(std::function<void(const PointerSample&)> tap) { tap_ = std::move(tap); }

private:
    void Visit(Transform& t, Vector2 parentSize, Vector2 parentPivot, GroupState gs, int sortingOrder,
               bool root);
    void Press(Vector2 p);
    void Move(Vector2 p);
    void Release(Vector2 p);
    SceneObject* HitObject(Vector2 p);
    void RunScript();
    void ReadDevice();

    World& world_;
    int screenWidth_ = 1280, screenHeight_ = 720;
    Rect safeArea_;
    bool safeAreaSet_ = false;
    float dpi_ = 96.0f;

    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> order_;
    uint64_t canvasSequence_ = 0;
    std::vector<UiDrawItem> items_;
    std::vector<UiDrawItem> drawList_;

    std::vector<PointerSample> pending_;
    std::function<void(const PointerSample&)> tap_;
    std::vector<PointerSample> applying_;
    std::vector<ScriptStep> script_;
    size_t scriptHead_ = 0;
    int scriptWait_ = 0;
    Vector2 scriptLast_;
    bool pressed_ = false;
    PointerEventData data_;

    struct FocusTarget {
        SceneObject* object;
        Vector2 centre, min, max;  // screen pixels
    };
    void CollectFocusTargets(SceneObject* root);
    void ShowRing();
    std::vector<FocusTarget> targets_;
    Ref<SceneObject> focus_;
    Ref<SceneObject> ring_;
};

}  // namespace engine
