#pragma once
// A camera: how the world is projected onto a screen of a given size.
//
// Conventions: view space is left-handed with +z forward (the camera looks along its transform's
// forward); clip space is GL's (-1..1 on every axis). Screen points are in pixels with (0, 0) at
// the bottom-left corner and z = distance in world units in front of the camera along its
// forward axis. Viewport points are the same in 0..1.

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
// Extra textures the camera renders for shaders that sample scene depth.
enum class DepthTextureMode { None, Depth, DepthNormals };

class Camera : public Behaviour {
public:
    Camera() = default;

    // Authored fields, in file order.
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 0.0f};
    LayerMask cullingMask = LayerMask::Everything();
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height in world units
    float fieldOfView = 60.0f;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Rect rect{0, 0, 1, 1};  // normalised viewport on the target
    float depth = 0;        // cameras draw in ascending depth
    DepthTextureMode depthTextureMode = DepthTextureMode::None;

    void Reflect(FieldVisitor& v) override;

    // The first enabled, active camera tagged "MainCamera" in the loaded scenes (hierarchy
    // order), or nullptr.
    static Camera* main();
    // Every enabled, active camera of the current runtime, in ascending depth (ties: enable order).
    static std::vector<Camera*> allCameras();

    // Size of the render target in pixels. The window back end sets it every frame; it starts at
    // 1280x720 so headless code gets sensible numbers.
    void SetTargetSize(int width, int height);
    int pixelWidth() const { return targetWidth_; }
    int pixelHeight() const { return targetHeight_; }

    // Width over height of the viewport on the target, unless set explicitly.
    float aspect() const;
    void SetAspect(float a) { aspectOverride_ = a; }
    void ResetAspect() { aspectOverride_ = 0; }

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const { return ProjectionMatrix(aspect()); }
    Matrix4x4 ProjectionMatrix(float aspect) const;
    // projection * view, for a screen of the given size.
    Matrix4x4 ViewProjection(float screenWidth, float screenHeight) const;

    // For an explicit screen size in pixels (the camera's viewport rect applies).
    Vector3 WorldToScreenPoint(Vector3 worldPoint, float screenWidth, float screenHeight) const;
    Vector3 ScreenToWorldPoint(Vector3 screenPoint, float screenWidth, float screenHeight) const;
    Ray ScreenPointToRay(Vector3 screenPoint, float screenWidth, float screenHeight) const;
    // The same for the camera's own target size.
    Vector3 WorldToScreenPoint(Vector3 worldPoint) const;
    Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;
    Ray ScreenPointToRay(Vector3 screenPoint) const;

    Vector3 WorldToViewportPoint(Vector3 worldPoint) const;
    Vector3 ViewportToWorldPoint(Vector3 viewportPoint) const;
    Ray ViewportPointToRay(Vector3 viewportPoint) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Vector3 ViewportToWorld(Vector3 viewportPoint, float aspect) const;
    Vector3 WorldToViewport(Vector3 worldPoint, float aspect) const;
    Ray ViewportRay(Vector3 viewportPoint, float aspect) const;
    float AspectFor(float screenWidth, float screenHeight) const;

    int targetWidth_ = 1280, targetHeight_ = 720;
    float aspectOverride_ = 0;
};

}  // namespace engine
