#pragma once
// Asks the camera on its own object to render scene depth, for the materials that sample it.

#include "engine/render/Camera.h"

class DepthTexture : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> cam;

    void Start() override;
};
