#pragma once
// A camera-facing object that hovers over another (a label over a character). It leaves its
// parent at initialisation, when active, so it does not inherit the parent's turns, and faces the
// same way as the camera after every frame's updates.

#include "engine/render/Camera.h"
#include "framework/utility/QXMonoBehaviour.h"

class Billboard : public Tandrix::Utility::QXMonoBehaviour {
public:
    static constexpr engine::Vector3 kHover{0.0f, 1.5f, 1.0f};

    engine::Ref<engine::Camera> Cam;
    engine::Ref<engine::Transform> Parentscaler;

    void Reflect(engine::FieldVisitor& v) override;
    void OnSceneLoadComplete() override;
    void LateUpdate() override;

    // Cam, set to the main camera first when it is not set.
    engine::Camera* _Cam();
};
