/*
 * Builds small trees of scene objects for a text label, a toggle and a slider, and returns the
 * main component of each. Every builder creates its root through Element, hangs children under it,
 * then wires the child graphics and rects into the component. Sprites come from the caller's
 * Resources, and nothing is kept between calls. Parents are created before their children, since
 * Element needs the parent's transform.
 */
#include "tools/debugger/StandardControls.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace Tandrix::Utility::Debugger::StandardControls {

using engine::Vector2;

namespace {

// 50 / 255 is about 0.196 per channel, a dark opaque grey.
const engine::Color kTextColor{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1.0f};

// The size is a size delta, so it equals the real size only while the anchors coincide. Callers
// that go on to Stretch pass {0, 0}, because Stretch overwrites it.
engine::RectTransform* Element(const char* name, engine::Transform* parent, Vector2 size) {
    engine::SceneObject* o = engine::SceneObject::Create(name, parent);
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->SetSizeDelta(size);
    return rt;
}

// Stretched between two anchors with edge offsets (left/bottom, right/top), as the toolkit does.
void Stretch(engine::RectTransform& rt, Vector2 anchorMin, Vector2 anchorMax, Vector2 offsetMin,
             Vector2 offsetMax) {
    rt.SetAnchors(anchorMin, anchorMax);
    Vector2 pivot = rt.pivot();
    // Between spread anchors the delta is added to the anchor span. The toggle label's offsets
    // {23, 1} and {-5, -2} give {-28, -3}, so in a 160 x 20 root it measures 132 x 17.
    rt.SetSizeDelta({offsetMax.x - offsetMin.x, offsetMax.y - offsetMin.y});
    rt.SetAnchoredPosition({offsetMin.x + (offsetMax.x - offsetMin.x) * pivot.x,
                            offsetMin.y + (offsetMax.y - offsetMin.y) * pivot.y});
}

engine::Image* AddImage(engine::RectTransform& rt, const engine::Ref<engine::Sprite>& sprite, bool sliced) {
    auto* img = rt.sceneObject().AddComponent<engine::Image>();
    img->sprite = sprite.get();
    if (sliced) img->type = engine::Image::Type::Sliced;
    return img;
}

}  // namespace

void Resources::Reflect(engine::FieldVisitor& v) {
    v.Field("standard", standard);
    v.Field("background", background);
    v.Field("inputField", inputField);
    v.Field("knob", knob);
    v.Field("checkmark", checkmark);
    v.Field("dropdown", dropdown);
    v.Field("mask", mask);
}

engine::Text* CreateText(const Resources&, engine::Transform* parent) {
    engine::RectTransform* rt = Element("Text", parent, {160, 30});
    auto* text = rt->sceneObject().AddComponent<engine::Text>();
    text->text = "New Text";
    text->color = kTextColor;
    // Overlay labels must not swallow the touches meant for the game below them.
    text->raycastTarget = false;
    return text;
}

engine::Toggle* CreateToggle(const Resources& res, engine::Transform* parent) {
    engine::RectTransform* root = Element("Toggle", parent, {160, 20});
    auto* toggle = root->sceneObject().AddComponent<engine::Toggle>();

    engine::RectTransform* bg = Element("Background", &root->transform(), {20, 20});
    // Both anchors sit at the top left corner, so the box keeps its 20 x 20 size when the toggle
    // is resized.
    bg->SetAnchors({0, 1}, {0, 1});
    bg->SetAnchoredPosition({10, -10});
    engine::Image* bgImage = AddImage(*bg, res.standard, true);

    engine::RectTransform* check = Element("Checkmark", &bg->transform(), {20, 20});
    engine::Image* checkImage = AddImage(*check, res.checkmark, false);

    engine::RectTransform* labelRt = Element("Label", &root->transform(), {0, 0});
    Stretch(*labelRt, {0, 0}, {1, 1}, {23, 1}, {-5, -2});
    auto* label = labelRt->sceneObject().AddComponent<engine::Text>();
    label->text = "Toggle";
    label->color = kTextColor;

    toggle->targetGraphic = bgImage;
    toggle->graphic = checkImage;
    toggle->SetIsOnWithoutNotify(true);
    return toggle;
}

engine::Slider* CreateSlider(const Resources& res, engine::Transform* parent, bool withHandle) {
    engine::RectTransform* root = Element("Slider", parent, {160, 20});
    auto* slider = root->sceneObject().AddComponent<engine::Slider>();

    engine::RectTransform* bg = Element("Background", &root->transform(), {0, 0});
    // Covers the middle half of the height: 10 of the default 20 units.
    Stretch(*bg, {0, 0.25f}, {1, 0.75f}, {0, 0}, {0, 0});
    AddImage(*bg, res.background, true);

    engine::RectTransform* fillArea = Element("Fill Area", &root->transform(), {0, 0});
    Stretch(*fillArea, {0, 0.25f}, {1, 0.75f}, {5, 0}, {-15, 0});
    engine::RectTransform* fill = Element("Fill", &fillArea->transform(), {10, 0});
    AddImage(*fill, res.standard, true);
    slider->fillRect = fill;

    if (withHandle) {
        engine::RectTransform* area = Element("Handle Slide Area", &root->transform(), {0, 0});
        // The 10 unit insets are half the handle's width of 20, so a handle centred on either end
        // of the area stays inside the slider.
        Stretch(*area, {0, 0}, {1, 1}, {10, 0}, {-10, 0});
        engine::RectTransform* handle = Element("Handle", &area->transform(), {20, 0});
        slider->targetGraphic = AddImage(*handle, res.knob, false);
        slider->handleRect = handle;
    }
    return slider;
}

}  // namespace Tandrix::Utility::Debugger::StandardControls
