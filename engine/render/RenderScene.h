#pragma once
// The runtime's list of enabled cameras and renderers, kept up to date by their OnEnable /
// OnDisable so that drawing and Camera::main() never walk the scene graph.

#include <cstdint>
#include <vector>

#include "engine/core/World.h"

namespace engine {

class Camera;
class Renderer;

class RenderScene final : public Subsystem {
public:
    explicit RenderScene(World&) {}
    int Order() const override { return 1000; }

    // The system of the given runtime, or nullptr if nothing has registered yet.
    static RenderScene* Find(World& w) { return w.FindSystem<RenderScene>(); }
    static RenderScene& Get(World& w) { return w.GetSystem<RenderScene>(); }

    // Enabled cameras in enable order.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    // Enabled renderers in enable order.
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    // Grows whenever a camera or renderer joins or leaves (batch caches can key on it).
    uint64_t version() const { return version_; }

    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(Renderer* r);
    void Remove(Renderer* r);

private:
    std::vector<Camera*> cameras_;
    std::vector<Renderer*> renderers_;
    uint64_t version_ = 1;
};

}  // namespace engine
