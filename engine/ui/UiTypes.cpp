/*
 * Binds the UI enumerations and component classes to the strings that content uses for them. A
 * single function does all of it, enumerations first and component types after. The tables are
 * written by hand, so a new enumerator or component has no content name until it gets an entry
 * here.
 */
#include "engine/ui/UiTypes.h"

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace engine {

// The strings are separate from the C++ identifiers: an enumerator can be renamed in code while
// its string stays, but changing a string changes what content has to say.
void RegisterUiTypes() {
    RegisterEnum<Canvas::RenderMode>("RenderMode",
                                     {{"ScreenSpaceOverlay", Canvas::RenderMode::ScreenSpaceOverlay}});
    RegisterEnum<Canvas::ScaleMode>("ScaleMode",
                                    {{"ConstantPixelSize", Canvas::ScaleMode::ConstantPixelSize},
                                     {"ScaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize}});
    // The registered name differs from the C++ one here, where the nested enumeration is just
    // Type; the slider's Direction is likewise known as SliderDirection.
    RegisterEnum<Image::Type>(
        "ImageType",
        {{"Simple", Image::Type::Simple}, {"Sliced", Image::Type::Sliced}, {"Filled", Image::Type::Filled}});
    RegisterEnum<Image::FillMethod>("FillMethod", {{"Horizontal", Image::FillMethod::Horizontal},
                                                   {"Vertical", Image::FillMethod::Vertical},
                                                   {"Radial90", Image::FillMethod::Radial90},
                                                   {"Radial180", Image::FillMethod::Radial180},
                                                   {"Radial360", Image::FillMethod::Radial360}});
    // Each string is paired with its enumerator explicitly, so the order of entries does not
    // decide which value a name gets.
    RegisterEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                            {"UpperCenter", TextAnchor::UpperCenter},
                                            {"UpperRight", TextAnchor::UpperRight},
                                            {"MiddleLeft", TextAnchor::MiddleLeft},
                                            {"MiddleCenter", TextAnchor::MiddleCenter},
                                            {"MiddleRight", TextAnchor::MiddleRight},
                                            {"LowerLeft", TextAnchor::LowerLeft},
                                            {"LowerCenter", TextAnchor::LowerCenter},
                                            {"LowerRight", TextAnchor::LowerRight}});
    RegisterEnum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal},
                                          {"Bold", FontStyle::Bold},
                                          {"Italic", FontStyle::Italic},
                                          {"BoldAndItalic", FontStyle::BoldAndItalic}});
    // The type of the direction field that Slider::Reflect visits.
    RegisterEnum<Slider::Direction>("SliderDirection", {{"LeftToRight", Slider::Direction::LeftToRight},
                                                        {"RightToLeft", Slider::Direction::RightToLeft},
                                                        {"BottomToTop", Slider::Direction::BottomToTop},
                                                        {"TopToBottom", Slider::Direction::TopToBottom}});
    RegisterEnum<FloatingJoystick::AxisOptions>("AxisOptions",
                                                {{"Both", FloatingJoystick::AxisOptions::Both},
                                                 {"Horizontal", FloatingJoystick::AxisOptions::Horizontal},
                                                 {"Vertical", FloatingJoystick::AxisOptions::Vertical}});

    // Only concrete components are listed. Selectable has a protected constructor and no entry of
    // its own; its fields reach content through derived classes such as Toggle and Slider, whose
    // Reflect calls the base one first.
    RegisterType<RectTransform>("RectTransform");
    RegisterType<Canvas>("Canvas");
    RegisterType<CanvasGroup>("CanvasGroup");
    RegisterType<Image>("Image");
    RegisterType<Text>("Text");
    RegisterType<Button>("Button");
    RegisterType<Toggle>("Toggle");
    RegisterType<Slider>("Slider");
    RegisterType<FloatingJoystick>("FloatingJoystick");
}

}  // namespace engine
