#include "tools/debugger/DebuggerOverlay.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTypes.h"
#include "tools/debugger/DebuggerTypes.h"
#include "tools/debugger/StandardControls.h"

namespace Tandrix::Utility::Debugger {

QXDebuggerProgress* CreateProgressTemplate(const StandardControls::Resources& resources,
                                           engine::Transform* parent) {
    engine::Slider* slider = StandardControls::CreateSlider(resources, parent, false);
    slider->interactable = false;  // it shows a value, it is not a control
    engine::SceneObject& root = slider->sceneObject();
    root.name = "QXDebuggerProgress";

    engine::Text* title = StandardControls::CreateText(resources, &root.transform());
    title->sceneObject().name = "Title";
    auto* rt = title->sceneObject().GetComponent<engine::RectTransform>();
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 0});
    rt->SetAnchoredPosition({0, 2});
    rt->SetSizeDelta({160, 24});

    auto* bar = root.AddComponent<QXDebuggerProgress>();
    bar->slider = slider;
    bar->title = title;
    return bar;
}

QXDebuggerCanvas* CreateDebuggerOverlay(engine::Scene* scene, const StandardControls::Resources& resources) {
    // Copying the progress template needs every type in it registered.
    engine::RegisterUiTypes();
    RegisterDebuggerTypes();
    engine::SceneObject* root = engine::SceneObject::Create("QXDebuggerCanvas", scene);
    root->SetActive(false);  // wake everything once the tree is complete
    root->AddComponent<engine::RectTransform>();
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->sortingOrder = kDebuggerSortingOrder;
    auto* debugger = root->AddComponent<QXDebuggerCanvas>();
    debugger->UIresources = resources;

    // The template stays asleep under an inactive holder; copies of it are made beside it.
    engine::SceneObject* holder = engine::SceneObject::Create("Templates", &root->transform());
    holder->AddComponent<engine::RectTransform>();
    holder->SetActive(false);
    debugger->progressPrefab = CreateProgressTemplate(resources, &holder->transform());

    root->SetActive(true);
    return debugger;
}

}  // namespace Tandrix::Utility::Debugger
