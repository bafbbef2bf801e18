/*
 * Ties the camera classes to the names that content uses for them. The strings are independent of
 * the C++ names, so renaming a class here must leave its string alone or content that uses the old
 * name no longer matches.
 */
#include "presentation/camera/CameraTypes.h"

#include "presentation/camera/ArenaFraming.h"
#include "presentation/camera/AutoZoomOut.h"
#include "presentation/camera/Billboard.h"
#include "presentation/camera/CameraController.h"
#include "presentation/camera/CameraShake.h"
#include "presentation/camera/CameraSystem.h"
#include "presentation/camera/ChaseCam.h"
#include "presentation/camera/DepthTexture.h"
#include "presentation/camera/HudArea.h"
#include "presentation/camera/HudFraming.h"
#include "presentation/camera/LookPos.h"
#include "presentation/camera/StackFollow.h"

void RegisterCameraTypes() {
    engine::RegisterType<CameraSystem>("CameraSystem");
    engine::RegisterType<AutoZoomOut>("AutoZoomOut");
    // The content name carries no namespace, though the class lives in Tandrix::Utility.
    engine::RegisterType<Tandrix::Utility::ChaseCam>("ChaseCam");
    engine::RegisterType<CameraController>("CameraController");
    engine::RegisterType<Billboard>("Billboard");
    engine::RegisterType<LookPos>("LookPos");
    engine::RegisterType<StackFollow>("StackFollow");
    engine::RegisterType<DepthTexture>("DepthTexture");
    engine::RegisterType<CameraShake>("CameraShake");
    // The names are listed by hand, so an enumerator added to HudArea::Edge has no content name
    // until it gets a pair here.
    engine::RegisterEnum<HudArea::Edge>("HudAreaEdge", {{"Top", HudArea::Edge::Top},
                                                        {"Bottom", HudArea::Edge::Bottom},
                                                        {"Left", HudArea::Edge::Left},
                                                        {"Right", HudArea::Edge::Right},
                                                        {"Nearest", HudArea::Edge::Nearest}});
    engine::RegisterType<HudArea>("HudArea");
    engine::RegisterType<ArenaFraming>("ArenaFraming");
    engine::RegisterType<HudFraming>("HudFraming");
}
