/*
 * Switches the camera found beside it to depth rendering at start, or logs that there is none.
 */
#include "presentation/camera/DepthTexture.h"

#include "engine/core/Log.h"

void DepthTexture::Start() {
    cam = GetComponent<engine::Camera>();
    if (engine::Camera* c = cam.get())
        c->depthTextureMode = engine::DepthTextureMode::Depth;
    else
        engine::Log("DepthTexture: no camera on " + sceneObject().name + "; no depth texture");
}
