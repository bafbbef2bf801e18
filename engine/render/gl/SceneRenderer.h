#pragma once
// The OpenGL 3.3 (and OpenGL ES 3.0) drawing of one World: every enabled camera's view (mesh,
// skinned and sprite renderers, particle effects, the gradient background) with one soft
// directional light and a shadow map, then the UI canvases on top. Needs a current GL context
// (see engine::sdl::Window).
//
// What a surface shows comes from its materials: "_BaseColor" (or "_Color") is the colour (alpha
// below 1 or queue 3000+ draws blended), and the shader's description in content (see
// engine/render/Shader.h) says which features it has and which property drives each. Each
// combination of features is its own shader variant, so a plain brick pays for no water. An
// InstanceRenderer's submitted parts batch with the other meshes; parts flagged
// kInstanceSilhouette are drawn a second time, after everything else, as a see-through wash where
// something nearer hides them. The light is the first enabled directional Light component (its
// forward), else a fixed sun.
//
// Speed: closed shapes are drawn without their back faces, and what lies outside a camera's view
// is not drawn. Casters that keep still are drawn into a static shadow map once (and again only
// when some of them move, come to rest or go), and each frame only the moving ones are drawn over
// a copy of it; large flat ground receives shadows but casts none. The 3D views can be drawn at a
// reduced resolution and scaled up (the UI stays sharp), fixed or following the frame budget.
//
// A Text that is not under a Canvas is a world label, drawn after the 3D views and before the UI:
// centred on its object's world position as the main camera (tagged "MainCamera", else the first
// drawn) sees it, always facing the screen, bold with a dark outline, and over the scene (not
// hidden by what stands in front); a label whose object is on screen is kept whole inside the
// screen, and one that would sit under a small opaque piece of the overlay (a badge, a counter)
// is moved off it (WorldLabels.h). Its fontSize is the glyph height in pixels on a 1080-pixel-tall screen seen from 30
// units away; it grows as the camera comes nearer, up to 1.6 times, and never shrinks below the
// authored size, so far labels stay readable and near ones do not flood the screen. Labels behind the camera, on
// inactive objects, disabled, empty or outside the camera's culling mask are not drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace engine::gl {

struct FrameStats {
    int drawCalls = 0;
    int meshInstances = 0;
    int particles = 0;
    int uiQuads = 0;
};

// Where a frame's drawing time went, in milliseconds summed over the frames timed (see
// SceneRenderer::SetPassTiming).
struct PassTimes {
    enum Pass { Prepare, Shadows, Opaque, Background, Transparent, Particles, Upscale, Labels, Ui, kCount };
    static const char* Name(int pass);
    double ms[kCount] = {};
    int frames = 0;
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Builds shaders and buffers and bakes the UI font. False, with a log line, when the context
    // cannot run the shaders (a missing font only leaves labels undrawn).
    bool Init();
    bool initialised() const;

    // Draws the world into the current framebuffer of the given size in pixels.
    void Render(World& world, int width, int height);
    const FrameStats& stats() const;
    // Waits until the GPU (or the software rasteriser's threads) finished the frame: timing.
    void Finish() const;

    void SetShadows(bool on);
    // 1024 or 2048 texels on a side; takes effect on the next frame and ends adaptive quality.
    void SetShadowMapSize(int size);

    static constexpr float kMinRenderScale = 0.25f;
    // The 3D views' resolution as a fraction of the window's (kMinRenderScale..1; 1 by default).
    void SetRenderScale(float scale);
    // Lets the measured frame times choose the shadow map size and, with autoScale, the render
    // scale, to hold budgetMs a frame (see QualityGovernor). Feed it with ReportFrameTime.
    void EnableAdaptiveQuality(float budgetMs, bool autoScale);
    void ReportFrameTime(float ms);
    float renderScale() const;
    int shadowMapSize() const;
    // How often the still casters' shadow map was drawn whole (it should be rare in steady play),
    // and how often some of its tiles were.
    int staticShadowRedraws() const;
    int staticShadowTileRedraws() const;

    // Profiling: waits for the drawing after each pass and adds its wall time to passTimes().
    // That stalls the pipeline, so frames timed this way are slower than plain ones.
    void SetPassTiming(bool on);
    const PassTimes& passTimes() const;

    // The pixels just drawn, rows top first, RGBA (4 * width * height bytes).
    void ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const;
    // Writes the pixels just drawn as a PNG. False, with a log line naming the file, on failure.
    bool SaveScreenshot(const std::string& path, int width, int height) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Writes RGBA rows (top first) as a PNG; false when the file cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine::gl
