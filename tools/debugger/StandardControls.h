#pragma once
// Builds the plain UI elements the debug overlay uses (text label, toggle, slider), laid out the
// way the toolkit's stock controls are, from a small set of sprites. Missing sprites draw as
// plain rectangles.

#include <string>

#include "engine/core/Reflect.h"
#include "engine/render/Texture.h"

namespace engine {
class SceneObject;
class Transform;
class Text;
class Toggle;
class Slider;
}  // namespace engine

namespace Tandrix::Utility::Debugger::StandardControls {

struct Resources {
    engine::Ref<engine::Sprite> standard;
    engine::Ref<engine::Sprite> background;
    engine::Ref<engine::Sprite> inputField;
    engine::Ref<engine::Sprite> knob;
    engine::Ref<engine::Sprite> checkmark;
    engine::Ref<engine::Sprite> dropdown;
    engine::Ref<engine::Sprite> mask;
    void Reflect(engine::FieldVisitor& v);
};

// "Text": 160 x 30, reading "New Text".
engine::Text* CreateText(const Resources& res, engine::Transform* parent);
// "Toggle": 160 x 20, on, with a Background / Checkmark box on the left and a "Label" text.
engine::Toggle* CreateToggle(const Resources& res, engine::Transform* parent);
// "Slider": 160 x 20, a Background track and a Fill; a handle only when withHandle.
engine::Slider* CreateSlider(const Resources& res, engine::Transform* parent, bool withHandle = true);

}  // namespace Tandrix::Utility::Debugger::StandardControls
