#pragma once
// The runtime's list of enabled cameras, renderers and lights, kept up to date by their OnEnable /
// OnDisable so that drawing and Camera::main() never walk the scene graph; and what the window
// back end reports of its last frame (for overlays).

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

namespace engine {

class Camera;
class Light;
class Renderer;

// The drawing of the last frame, as the back end that drew it reports it.
struct RenderFrameInfo {
    float frameMs = 0;        // work of the whole frame (simulation, drawing, presenting)
    float renderMs = 0;       // the drawing alone, as the main thread saw it
    float renderScale = 1;    // of the 3D views (the UI is always drawn at full size)
    bool autoScale = false;   // the scale follows the frame budget
    int shadowMapSize = 0;    // 0: no shadows
    int drawCalls = 0;
};

class RenderScene final : public Subsystem {
public:
    explicit RenderScene(World&);
    int Order() const override { return 1000; }

    // The system of the given runtime, or nullptr if nothing has registered yet.
    static RenderScene* Find(World& w) { return FindSystem<RenderScene>(w); }
    static RenderScene& Get(World& w) { return GetSystem<RenderScene>(w); }

    // Enabled cameras in enable order.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    // Enabled renderers in enable order.
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    // Enabled lights in enable order.
    const std::vector<Light*>& lights() const { return lights_; }
    // Unique for the process: tells one runtime from another that came later at the same address.
    uint64_t instanceId() const { return instanceId_; }
    // Grows whenever a camera, renderer or light joins or leaves (batch caches can key on it).
    uint64_t version() const { return version_; }

    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Renderer* r);
    void Remove(Renderer* r);
    void Add(Light* l);
    void Remove(Light* l);

    RenderFrameInfo& frameInfo() { return frameInfo_; }
    const RenderFrameInfo& frameInfo() const { return frameInfo_; }

private:
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    RenderFrameInfo frameInfo_;
    uint64_t version_ = 1;
    uint64_t instanceId_;
};

}  // namespace engine
