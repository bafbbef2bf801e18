#include "engine/render/gl/SceneRenderer.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Subsystem.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"
#include "engine/render/Camera.h"
#include "engine/render/InstanceRenderer.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderScene.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/WorldLabels.h"
#include "engine/render/gl/QualityGovernor.h"
#include "engine/render/gl/ShaderLibrary.h"
#include "engine/render/gl/detail/GlUtil.h"
#include "engine/render/gl/detail/Shaders.h"
#include "engine/render/gl/detail/TextureCache.h"
#include "engine/render/gl/detail/UiDrawer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine::gl {
namespace {
const Tag kMainCamera{"MainCamera"};

using detail::BuildProgram;
using detail::UploadDynamic;

// Feature bits of a lit-shader variant (each one a #define of the lit shader).
// kFlat is the mesh's, not the material's: all its faces are flat, so it is lit per vertex.
constexpr int kFill = 1, kPole = 2, kWater = 4, kUnlit = 8, kSelected = 16, kFlat = 32, kShadowed = 64;
constexpr int kSilhouette = 128;  // not a variant: the instance is drawn again as a see-through wash
constexpr int kVariantCount = 128;
constexpr int kFeatureCount = 7;
const char* const kFeatureDefines[kFeatureCount] = {"FILL", "BALANCE", "RIPPLE", "UNLIT", "DIM", "FLAT", "SHADOWS"};


// Shadows: the light's box covers the level when it fits this radius, else this much around the
// camera's focus; casters that kept still this many frames go to the static map. Where one of
// them moves off, the tiles it covered are redrawn at once; casters that came to rest go in when
// enough have gathered (or the first has waited long enough); one that vanished unseen has the
// whole map redrawn, at most this often.
constexpr float kMaxShadowRadius = 45.0f;
constexpr int kStillFrames = 30, kStaticRedrawFrames = 8;
constexpr int kStaticBatchWaiting = 32, kStaticLatestFrames = 120;
// Ground boxes at least this wide on both sides and flat for their size only receive shadows.
constexpr float kGroundSide = 8.0f, kGroundFlatness = 0.25f;
// Round primitives smaller than this radius on screen, in pixels, are drawn with the coarse mesh.
constexpr float kCoarsePixels = 16.0f;

const Color kDefaultSurface{0.82f, 0.82f, 0.8f, 1.0f};
const Color kDefaultLow{0.2f, 0.5f, 1.0f, 1.0f};
const Color kDefaultHigh{0.95f, 0.28f, 0.25f, 1.0f};
const Vector3 kSunColor{0.78f, 0.74f, 0.66f};

struct InstanceData {
    float model[16];
    float color[4];
    float params[4];  // fill, low amount, high amount, dim
    float flags[4];   // unused, mesh floor, mesh height, unused
    float lowColor[4];
    float highColor[4];
};
static_assert(sizeof(InstanceData) == 36 * sizeof(float));

struct ParticleData {
    float posSize[4];
    float color[4];
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    uint64_t version = 0;
    uint32_t generation = 0;
    uint32_t id = 0;      // small number for sort keys
    bool closed = false;  // a closed primitive: its back faces are never seen
    bool flat = false;    // every triangle's corners share one normal
    GpuMesh* shadowLod = nullptr;  // a coarser shape for the shadow map, if there is one
    // The plane's cells (six indices each), in mesh space: a wide sea is drawn with the shadow
    // lookup only in the cells that a caster's shadow can reach.
    std::vector<Bounds> cells;
    std::vector<std::pair<int, int>> submeshes;  // first index, index count
    float minY = 0, height = 1;
};

struct Instance {
    const Mesh* mesh;
    GpuMesh* gpu;
    int submesh;
    int variant;  // feature bits without kShadowed
    bool transparent;
    bool twoSided;
    bool silhouette;  // drawn again where something nearer hides it
    bool visible;     // inside the camera's view
    bool caster;      // writes the shadow map
    bool still;       // kept still long enough for the static shadow map
    bool boundsBox;   // still ground or fixed things: the light's box covers them
    uint32_t track;   // index of its renderer's track, or ~0u
    float depth;      // along the camera's forward, for front-to-back order
    Bounds bounds;
    InstanceData data;
};

// A run of instances drawn with one call.
struct Batch {
    int first, count;
    const Instance* head;
};

// What the renderer remembers of a mesh renderer between frames, by handle slot.
struct Track {
    uint32_t generation = 0;
    const Mesh* mesh = nullptr;
    float model[16] = {};
    int still = 0;
    bool inStaticMap = false;
    uint8_t tiles[4] = {};  // the shadow-map tiles it covers there: x0, y0, x1, y1
};

// How much of the static shadow map a frame redraws.
enum class StaticRedraw { None, Tiles, Whole };

void Store(float* dst, Color c) {
    dst[0] = c.r;
    dst[1] = c.g;
    dst[2] = c.b;
    dst[3] = c.a;
}

// What the shader shows of a renderer's materials, as their shaders describe it.
struct SurfaceLook {
    Color color = kDefaultSurface;
    Color player = kDefaultLow, enemy = kDefaultHigh;
    float fill = 1, playerAmount = 0, enemyAmount = 1, selected = 1;
    int kind = 0;
    bool transparent = false;
    bool background = false;
    bool castsShadows = true;
};

SurfaceLook LookOf(ShaderLibrary& shaders, const Material* m, const std::vector<Ref<Material>>& slots) {
    SurfaceLook s;
    if (m) {
        const Shader* sh = shaders.Find(m->shader);
        if (m->HasProperty("_BaseColor") || m->HasProperty("_Color")) s.color = m->color();
        if (sh) {
            if (sh->isBackground()) s.background = true;
            if (!sh->fillProperty.empty()) {
                s.kind |= kFill;
                if (m->HasProperty(sh->fillProperty)) s.fill = m->GetFloat(sh->fillProperty);
            }
            if (sh->hasBalance()) {
                s.kind |= kPole;
                if (m->HasProperty(sh->lowAmountProperty)) s.playerAmount = m->GetFloat(sh->lowAmountProperty);
                if (m->HasProperty(sh->highAmountProperty)) s.enemyAmount = m->GetFloat(sh->highAmountProperty);
                if (m->HasProperty(sh->lowColorProperty)) s.player = m->GetColor(sh->lowColorProperty);
                if (m->HasProperty(sh->highColorProperty)) s.enemy = m->GetColor(sh->highColorProperty);
            }
            if (sh->ripple) s.kind |= kWater;
            if (!sh->lit) s.kind |= kUnlit;
            s.castsShadows = sh->castsShadows && !sh->ripple;
        }
        s.transparent = m->renderQueue >= 3000 || s.color.a < 0.999f;
    }
    for (const Ref<Material>& r : slots)
        if (const Material* x = r.get())
            if (const Shader* sh = shaders.Find(x->shader); sh && !sh->dimProperty.empty() && x->HasProperty(sh->dimProperty)) {
                s.kind |= kSelected;
                s.selected = x->GetFloat(sh->dimProperty);
            }
    return s;
}

void FillInstance(InstanceData& d, const Matrix4x4& model, const SurfaceLook& s, const GpuMesh& gm) {
    std::memcpy(d.model, &model.m[0][0], sizeof d.model);
    Store(d.color, s.color);
    d.params[0] = s.fill;
    d.params[1] = s.playerAmount;
    d.params[2] = s.enemyAmount;
    d.params[3] = s.selected;
    d.flags[0] = 0;
    d.flags[1] = gm.minY;
    d.flags[2] = gm.height;
    d.flags[3] = 0;
    Store(d.lowColor, s.player);
    Store(d.highColor, s.enemy);
}

// The six planes of a view-projection (GL clip space), pointing inwards.
struct Frustum {
    struct Plane {
        float x, y, z, w;
    };
    Plane planes[6];
    void From(const Matrix4x4& vp) {
        for (int axis = 0; axis < 3; ++axis)
            for (int sign = 0; sign < 2; ++sign) {
                const float s = sign ? -1.0f : 1.0f;
                planes[axis * 2 + sign] = {vp.m[0][3] + s * vp.m[0][axis], vp.m[1][3] + s * vp.m[1][axis],
                                           vp.m[2][3] + s * vp.m[2][axis], vp.m[3][3] + s * vp.m[3][axis]};
            }
    }
    bool Sees(const Bounds& b) const {
        for (const Plane& p : planes) {
            float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
            float r = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
            if (d + r < 0) return false;
        }
        return true;
    }
};

// The light's box: an orthographic cube around a centre, `radius` on each side.
struct LightBox {
    Vector3 centre;
    float radius = 0;
    Vector3 dir;
    bool operator==(const LightBox& o) const { return centre == o.centre && radius == o.radius && dir == o.dir; }
};

float Snap(float v, float step) { return std::round(v / step) * step; }

}  // namespace

struct SceneRenderer::Impl {
    bool ready = false;
    bool shadows = true;
    int shadowSize = 2048, shadowAllocated = 0;
    float fixedScale = 1.0f;
    bool adaptive = false;
    float governorBudget = 1000.0f / 60.0f;
    bool sampleShadows = false;
    QualityGovernor governor;
    FrameStats stats;
    bool passTiming = false;
    PassTimes passTimes;
    std::chrono::steady_clock::time_point lapStart;
    // Profiling: the wall time since the last lap, the pass's drawing finished, goes to that pass.
    void Lap(PassTimes::Pass pass) {
        if (!passTiming) return;
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        passTimes.ms[pass] += std::chrono::duration<double, std::milli>(now - lapStart).count();
        lapStart = now;
    }

    struct LitProgram {
        GLuint id = 0;
        GLint viewProj, lightViewProj, lightDir, sunColor, skyColor, groundColor, cameraPos, time, shadowTexel;
    };
    LitProgram lit[kVariantCount];
    GLuint shadowProgram = 0, silhouetteProgram = 0, backgroundProgram = 0, particleProgram = 0, spriteProgram = 0;
    GLint shadowLightViewProj = -1, bgTop = -1, bgBottom = -1, silViewProj = -1, silCameraPos = -1;
    GLint pViewProj = -1, pRight = -1, pUp = -1;
    GLint sViewProj = -1, sModel = -1, sRect = -1, sUv = -1, sColor = -1;
    GLuint instanceVbo = 0, particleVbo = 0, particleVao = 0, emptyVao = 0;
    GLsizeiptr instanceCapacity = 0, particleCapacity = 0;
    // Static casters are drawn into staticShadow once; each frame it is copied into shadowMap
    // and the moving casters are drawn over it.
    GLuint staticFbo = 0, staticTexture = 0, shadowFbo = 0, shadowTexture = 0;
    GLuint sampledShadow = 0;
    // The 3D views at a reduced resolution, scaled up onto the window before the UI.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;

    std::unordered_map<const Mesh*, GpuMesh> meshes;
    uint32_t nextMeshId = 1;
    detail::TextureCache textures;
    FontAtlas font;
    detail::UiDrawer ui;

    // Reused every frame so that steady frames do not allocate.
    std::vector<Camera*> cameras;
    std::vector<Instance> instances;
    std::vector<RenderInstance> submitted;
    std::vector<uint32_t> order;
    std::vector<InstanceData> upload;
    std::vector<Batch> viewBatches, dynamicCasters, staticCasters;
    std::vector<ParticleData> particles;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<const SpriteRenderer*> sprites;
    WorldLabelScratch labelScratch;
    std::vector<WorldLabel> labels;
    std::vector<Track> tracks;
    std::vector<uint8_t> coveredRows;
    const Material* background = nullptr;
    const Shader* backgroundShader = nullptr;
    float lightViewProj[16] = {};
    Vector3 lightDir{0, -1, 0};
    Vector3 sunColor = kSunColor;
    bool lightCastsShadows = true;
    Frustum frustum;
    Vector3 viewPos, viewForward;
    float pixelsPerUnit = 0;  // on the 3D target, one unit in front of the camera (0: orthographic)

    // The static shadow map's state. The shadow map is the static one plus the moving casters,
    // so only the tiles those touched are copied back from the static map each frame.
    static constexpr int kTiles = 16;
    std::bitset<kTiles * kTiles> dirtyTiles, touchedTiles;
    // Tiles of the shadow map that some caster of this frame covers: elsewhere it holds no shadow.
    std::bitset<kTiles * kTiles> casterTiles;
    // Tiles of the static map to redraw: where a caster of it moved away, or a newcomer went in.
    std::bitset<kTiles * kTiles> staticStaleTiles;
    int staleX0 = 0, staleY0 = 0, staleX1 = -1, staleY1 = -1;  // their bounding rectangle
    int staticPartialRedraws = 0;
    Vector3 lightRight{1, 0, 0}, lightUp{0, 1, 0};
    LightBox staticBox;
    bool staticValid = false;
    int staticDrawnCount = 0, framesSinceStatic = 1000;
    int staticRedraws = 0;
    uint64_t trackedWorld = 0;  // the RenderScene the tracks belong to

    // While gathering: the renderer whose instances are being pushed.
    uint32_t pushTrack = ~0u;
    bool pushStill = false, pushGround = false;
    bool pushLeftMap = false;  // the renderer just moved out of the static map

    bool Init();
    LitProgram* Lit(int variant);
    GpuMesh* Upload(const Mesh* mesh);
    void Gather(World& world, const Camera& cam, bool trackMotion);
    void AddSubmitted(ShaderLibrary& shaders, InstanceRenderer& r, const SurfaceLook& look, bool cast);
    void DrawSilhouettes(const Matrix4x4& viewProj, const Camera& cam);
    void PushInstance(const Mesh* mesh, int submesh, const Matrix4x4& model, const SurfaceLook& look, bool castShadow);
    uint32_t TrackOf(const Renderer& r, const Mesh* mesh, const Matrix4x4& model, bool& still);
    void BuildBatches(bool withShadows, StaticRedraw redraw);
    void FindLight(World& world);
    LightBox ChooseLightBox(const Camera& cam) const;
    void SetLightMatrix(const LightBox& box);
    void DrawCasters(const std::vector<Batch>& list);
    StaticRedraw StaticMapStale(const LightBox& box) const;
    void MarkStaticMap(const LightBox& box, StaticRedraw redraw);
    void ShadowPass(StaticRedraw redraw);
    // The tiles under a caster's bounds; false when it is outside the light's box.
    bool TileRect(const Bounds& b, int& x0, int& y0, int& x1, int& y1) const;
    // Marks the shadow-map tiles under a caster's bounds; false when it is outside the light's box.
    bool TouchTiles(const Bounds& b, std::bitset<kTiles * kTiles>& tiles) const;
    // silhouetted: -1 leaves out the instances drawn with a silhouette, 1 draws only them, 0 all.
    void DrawBatches(bool transparent, const Matrix4x4& viewProj, const Camera& cam, float time, int silhouetted = 0);
    // The gradient behind everything, in the rows of the view (x, y, w, h in pixels) that some
    // pixel of it may show in.
    void DrawBackground(const Camera& cam, const Matrix4x4& viewProj, int vx, int vy, int vw, int vh);
    // The rows at the bottom and at the top of the view that a flat opaque quad (the sea, a floor)
    // covers from edge to edge.
    void RowsCoveredByPlanes(const Matrix4x4& viewProj, int vw, int vh, int& bottom, int& top);
    void DrawSprites(const Matrix4x4& viewProj);
    void DrawParticles(World& world, const Camera& cam, const Matrix4x4& viewProj);
    void EnsureShadowMaps();
    bool EnsureSceneTarget(int width, int height);
    void DrawWorldLabels(World& world, int width, int height, const std::vector<UiDrawItem>* ui);
};

bool SceneRenderer::Impl::Init() {
    // The plain lit variant must build; the others are built when a material first needs them.
    if (!Lit(0) || !Lit(kShadowed)) return false;
    shadowProgram = BuildProgram("shadow", detail::kShadowVertex, detail::kShadowFragment);
    backgroundProgram = BuildProgram("background", detail::kBackgroundVertex, detail::kBackgroundFragment);
    particleProgram = BuildProgram("particles", detail::kParticleVertex, detail::kParticleFragment);
    spriteProgram = BuildProgram("sprite", detail::kSpriteVertex, detail::kSpriteFragment);
    silhouetteProgram = BuildProgram("silhouette", detail::kSilhouetteVertex, detail::kSilhouetteFragment);
    if (!shadowProgram || !silhouetteProgram || !backgroundProgram || !particleProgram || !spriteProgram) return false;
    shadowLightViewProj = glGetUniformLocation(shadowProgram, "uLightViewProj");
    silViewProj = glGetUniformLocation(silhouetteProgram, "uViewProj");
    silCameraPos = glGetUniformLocation(silhouetteProgram, "uCameraPos");
    bgTop = glGetUniformLocation(backgroundProgram, "uTop");
    bgBottom = glGetUniformLocation(backgroundProgram, "uBottom");
    pViewProj = glGetUniformLocation(particleProgram, "uViewProj");
    pRight = glGetUniformLocation(particleProgram, "uRight");
    pUp = glGetUniformLocation(particleProgram, "uUp");
    sViewProj = glGetUniformLocation(spriteProgram, "uViewProj");
    sModel = glGetUniformLocation(spriteProgram, "uModel");
    sRect = glGetUniformLocation(spriteProgram, "uRect");
    sUv = glGetUniformLocation(spriteProgram, "uUv");
    sColor = glGetUniformLocation(spriteProgram, "uColor");
    glUseProgram(spriteProgram);
    glUniform1i(glGetUniformLocation(spriteProgram, "uTexture"), 0);

    glGenBuffers(1, &instanceVbo);
    glGenBuffers(1, &particleVbo);
    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &particleVao);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    for (GLuint a = 0; a < 2; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleData),
                              reinterpret_cast<void*>(static_cast<uintptr_t>(a * 16)));
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);

    if (!font.LoadDefault()) Log("ui: text labels are not drawn without a font");
    if (!ui.Init(font)) return false;
    return true;
}

SceneRenderer::Impl::LitProgram* SceneRenderer::Impl::Lit(int variant) {
    LitProgram& p = lit[variant];
    if (p.id) return &p;
    std::string defines, name = "lit";
    for (int bit = 0; bit < kFeatureCount; ++bit)
        if (variant & (1 << bit)) {
            defines += std::string("#define ") + kFeatureDefines[bit] + "\n";
            name += std::string("+") + kFeatureDefines[bit];
        }
    p.id = BuildProgram(name.c_str(), detail::kLitVertex, detail::kLitFragment, defines);
    if (!p.id) return nullptr;
    p.viewProj = glGetUniformLocation(p.id, "uViewProj");
    p.lightViewProj = glGetUniformLocation(p.id, "uLightViewProj");
    p.lightDir = glGetUniformLocation(p.id, "uLightDir");
    p.sunColor = glGetUniformLocation(p.id, "uSunColor");
    p.skyColor = glGetUniformLocation(p.id, "uSkyColor");
    p.groundColor = glGetUniformLocation(p.id, "uGroundColor");
    p.cameraPos = glGetUniformLocation(p.id, "uCameraPos");
    p.time = glGetUniformLocation(p.id, "uTime");
    p.shadowTexel = glGetUniformLocation(p.id, "uShadowTexel");
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "uShadowMap"), 1);
    return &p;
}

void SceneRenderer::Impl::EnsureShadowMaps() {
    if (shadowAllocated == shadowSize) return;
    auto make = [&](GLuint& fbo, GLuint& tex) {
        if (!fbo) glGenFramebuffers(1, &fbo);
        if (!tex) glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    };
    make(staticFbo, staticTexture);
    make(shadowFbo, shadowTexture);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowAllocated = shadowSize;
    staticValid = false;
}

bool SceneRenderer::Impl::EnsureSceneTarget(int width, int height) {
    if (sceneFbo && sceneWidth == width && sceneHeight == height) return true;
    if (!sceneFbo) {
        glGenFramebuffers(1, &sceneFbo);
        glGenRenderbuffers(1, &sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
    const GLenum color = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &color);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        LogError("gl: cannot draw the 3D view at a reduced size; drawing it at full size");
        return false;
    }
    sceneWidth = width;
    sceneHeight = height;
    return true;
}

// The built-in plane as the GPU draws it: the same square, facing up, in cells small enough that
// a sea stretched to the horizon pays for the shadow lookup only near what casts (see the cells
// of GpuMesh). Its corners are exact in floats, so the cells meet without gaps.
const Mesh& FinePlane() {
    static const Mesh* fine = [] {
        constexpr int kCells = 32;
        auto* m = new Mesh();
        for (int z = 0; z <= kCells; ++z)
            for (int x = 0; x <= kCells; ++x) {
                m->vertices.push_back({-5.0f + 10.0f * static_cast<float>(x) / kCells, 0, -5.0f + 10.0f * static_cast<float>(z) / kCells});
                m->normals.push_back(Vector3::up());
                m->uv.push_back({static_cast<float>(x) / kCells, static_cast<float>(z) / kCells});
            }
        std::vector<int32_t> tris;
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x) {
                const int32_t a = z * (kCells + 1) + x, b = a + kCells + 1, c = b + 1, d = a + 1;
                tris.insert(tris.end(), {a, b, c, a, c, d});
            }
        m->SetTriangles(std::move(tris));
        m->RecalculateBounds();
        return m;
    }();
    return *fine;
}

GpuMesh* SceneRenderer::Impl::Upload(const Mesh* mesh) {
    GpuMesh& g = meshes[mesh];
    // A mesh freed and another made at the same address has a new handle generation.
    if (g.vao && g.version == mesh->version() && g.generation == mesh->handleGeneration()) return &g;
    if (!g.vao) {
        g.id = nextMeshId++;
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    const bool plane = mesh == Mesh::GetPrimitive(PrimitiveType::Plane);
    const Mesh& src = plane ? FinePlane() : *mesh;
    const size_t n = src.vertices.size();
    std::vector<float> v(n * 12);
    float lo = 1e30f, hi = -1e30f;
    for (size_t i = 0; i < n; ++i) {
        float* o = &v[i * 12];
        const Vector3& p = src.vertices[i];
        Vector3 nn = i < src.normals.size() ? src.normals[i] : Vector3{0, 1, 0};
        Vector2 uv = i < src.uv.size() ? src.uv[i] : Vector2{};
        Color c = i < src.colors.size() ? src.colors[i] : Color::white();
        float vals[12] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::memcpy(o, vals, sizeof vals);
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    std::vector<uint32_t> idx;
    g.submeshes.clear();
    for (int s = 0; s < src.subMeshCount(); ++s) {
        const auto& tris = src.GetTriangles(s);
        g.submeshes.push_back({static_cast<int>(idx.size()), static_cast<int>(tris.size())});
        for (int32_t t : tris) idx.push_back(static_cast<uint32_t>(t));
    }
    // Flat faces are lit the same all over, so per vertex is exact for them.
    auto normalOf = [&](uint32_t i) { return i < src.normals.size() ? src.normals[i] : Vector3{0, 1, 0}; };
    g.flat = true;
    for (size_t i = 0; g.flat && i + 2 < idx.size(); i += 3) {
        const Vector3 first = normalOf(idx[i]);
        for (size_t k = 1; k < 3 && g.flat; ++k) {
            const Vector3 other = normalOf(idx[i + k]);
            g.flat = Vector3::Dot(first, other) >= 0.9999f * first.magnitude() * other.magnitude();
        }
    }
    g.cells.clear();
    if (plane && g.submeshes.size() == 1)
        for (size_t i = 0; i + 6 <= idx.size(); i += 6) {
            Bounds b{src.vertices[idx[i]], {}};
            for (size_t k = 1; k < 6; ++k) b.Encapsulate(src.vertices[idx[i + k]]);
            g.cells.push_back(b);
        }
    g.minY = n ? lo : 0;
    g.height = n && hi > lo ? hi - lo : 1;
    g.version = mesh->version();
    g.closed = mesh == Mesh::GetPrimitive(PrimitiveType::Cube) || mesh == Mesh::GetPrimitive(PrimitiveType::Sphere) ||
               mesh == Mesh::GetPrimitive(PrimitiveType::Capsule) || mesh == Mesh::GetPrimitive(PrimitiveType::Cylinder);
    g.generation = mesh->handleGeneration();

    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    const int sizes[4] = {3, 3, 2, 4}, offsets[4] = {0, 3, 6, 8};
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(offsets[a] * sizeof(float))));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint a = 4; a <= 12; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(static_cast<uintptr_t>((a - 4) * 16)));
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    for (PrimitiveType t : {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder})
        if (mesh == Mesh::GetPrimitive(t)) {
            GpuMesh* lod = Upload(Mesh::GetCoarsePrimitive(t));  // element references survive rehashing
            meshes[mesh].shadowLod = lod;
        }
    return &meshes[mesh];
}

void SceneRenderer::Impl::PushInstance(const Mesh* mesh, int submesh, const Matrix4x4& model, const SurfaceLook& look,
                                       bool castShadow) {
    GpuMesh* g = Upload(mesh);
    if (submesh >= static_cast<int>(g->submeshes.size())) return;
    if (pushLeftMap) --staticDrawnCount;  // one instance fewer in the static map
    Bounds b = TransformBounds(mesh->bounds(), model);
    const bool visible = frustum.Sees(b);
    const bool ground = castShadow && b.extents.x * 2 >= kGroundSide && b.extents.z * 2 >= kGroundSide &&
                        b.extents.y <= kGroundFlatness * std::min(b.extents.x, b.extents.z);
    // Large flat ground only receives shadows: what it would cast falls on nothing anyone sees.
    const bool caster = castShadow && !look.transparent && !ground;
    if (!visible && !caster && !ground) return;
    Instance& inst = instances.emplace_back();
    inst.mesh = mesh;
    inst.depth = Vector3::Dot(b.center - viewPos, viewForward);
    // Round shapes a few pixels across look the same with half their facets.
    const bool small = g->shadowLod && pixelsPerUnit > 0 &&
                       b.extents.magnitude() * pixelsPerUnit < kCoarsePixels * std::max(inst.depth, 0.01f);
    inst.gpu = small ? g->shadowLod : g;
    inst.submesh = submesh;
    inst.variant = (look.kind & (kFlat - 1)) | (inst.gpu->flat && !(look.kind & kWater) ? kFlat : 0);
    inst.transparent = look.transparent;
    inst.silhouette = (look.kind & kSilhouette) != 0;
    const float* c0 = &model.m[0][0];
    const float det = c0[0] * (c0[5] * c0[10] - c0[6] * c0[9]) - c0[4] * (c0[1] * c0[10] - c0[2] * c0[9]) +
                      c0[8] * (c0[1] * c0[6] - c0[2] * c0[5]);
    // Mirrored instances turn their triangles around; open meshes are seen from both sides.
    inst.twoSided = !g->closed || det <= 0;
    inst.visible = visible;
    inst.caster = caster;
    inst.still = pushStill;
    inst.boundsBox = pushStill && (ground || (caster && !(look.kind & kWater)));
    inst.track = pushTrack;
    inst.bounds = b;
    FillInstance(inst.data, model, look, *g);
}

uint32_t SceneRenderer::Impl::TrackOf(const Renderer& r, const Mesh* mesh, const Matrix4x4& model, bool& still) {
    const uint32_t slot = r.handleIndex();
    if (slot >= tracks.size()) tracks.resize(std::max<size_t>(slot + 1, tracks.size() * 2));
    Track& t = tracks[slot];
    const float* m = &model.m[0][0];
    if (t.generation != r.handleGeneration() || t.mesh != mesh) {
        t = Track{};
        t.generation = r.handleGeneration();
        t.mesh = mesh;
        std::memcpy(t.model, m, sizeof t.model);
    } else if (std::memcmp(t.model, m, sizeof t.model) != 0) {
        std::memcpy(t.model, m, sizeof t.model);
        t.still = 0;
        if (t.inStaticMap) {
            // Its shadow stays in the static map until those tiles are redrawn.
            for (int y = t.tiles[1]; y <= t.tiles[3]; ++y)
                for (int x = t.tiles[0]; x <= t.tiles[2]; ++x) staticStaleTiles.set(static_cast<size_t>(y * kTiles + x));
            pushLeftMap = true;
        }
        t.inStaticMap = false;
    } else if (t.still < kStillFrames) {
        ++t.still;
    }
    still = t.still >= kStillFrames;
    return slot;
}

void SceneRenderer::Impl::Gather(World& world, const Camera& cam, bool trackMotion) {
    instances.clear();
    sprites.clear();
    background = nullptr;
    RenderScene* rs = RenderScene::Find(world);
    if (!rs) return;
    if (trackMotion && trackedWorld != rs->instanceId()) {
        // Another world: handle slots mean other objects now.
        tracks.clear();
        trackedWorld = rs->instanceId();
        staticValid = false;
    }
    ShaderLibrary& shaderLibrary = ShaderLibrary::Get(world);
    for (Renderer* r : rs->renderers()) {
        if (!r->isActiveAndEnabled()) continue;
        const SceneObject& obj = r->sceneObject();
        if (!cam.cullingMask.Contains(obj.layer)) continue;
        if (auto* sr = dynamic_cast<const SpriteRenderer*>(r)) {
            if (sr->sprite.get()) sprites.push_back(sr);
            continue;
        }
        const Material* first = r->sharedMaterial();
        SurfaceLook look = LookOf(shaderLibrary, first, r->sharedMaterials);
        if (look.background) {
            background = first;
            backgroundShader = shaderLibrary.Find(first->shader);
            continue;
        }
        bool cast = r->shadowCastingMode != ShadowCastingMode::Off && look.castsShadows && !look.transparent;
        if (auto* ir = dynamic_cast<InstanceRenderer*>(r)) {
            pushTrack = ~0u;  // made anew every frame: always a moving caster
            pushStill = false;
            AddSubmitted(shaderLibrary, *ir, look, r->shadowCastingMode != ShadowCastingMode::Off);
            continue;
        }
        const Mesh* mesh = nullptr;
        if (auto* mr = dynamic_cast<const MeshRenderer*>(r)) {
            mesh = mr->mesh();
        } else if (auto* sk = dynamic_cast<const SkinnedMeshRenderer*>(r)) {
            mesh = sk->sharedMesh.get();
        }
        if (!mesh || mesh->vertices.empty()) continue;
        const Matrix4x4& model = obj.transform().localToWorldMatrix();
        pushStill = false;
        pushLeftMap = false;
        pushTrack = trackMotion ? TrackOf(*r, mesh, model, pushStill) : ~0u;
        int subs = std::max(1, mesh->subMeshCount());
        for (int s = 0; s < subs; ++s) {
            SurfaceLook l = look;
            if (s > 0 && s < static_cast<int>(r->sharedMaterials.size()))
                l = LookOf(shaderLibrary, r->sharedMaterials[static_cast<size_t>(s)].get(), r->sharedMaterials);
            PushInstance(mesh, s, model, l, cast && l.castsShadows && !l.transparent);
        }
    }
    pushTrack = ~0u;
    pushStill = false;
    pushLeftMap = false;
}

// Sorts the instances into runs of one mesh, submesh and variant, and uploads them in one buffer:
// the camera's view (opaque front to back, the water after the other opaque things, then the
// transparent ones), then the moving shadow casters, then (when the static map is redrawn) the
// still ones.
void SceneRenderer::Impl::BuildBatches(bool withShadows, StaticRedraw redraw) {
    order.clear();
    for (uint32_t i = 0; i < instances.size(); ++i)
        if (instances[i].visible) order.push_back(i);
    auto key = [](const Instance& a) {
        return (uint64_t{a.transparent} << 62) | (uint64_t{(a.variant & kWater) != 0} << 61) |
               (uint64_t{a.silhouette} << 60) | (uint64_t(a.variant) << 53) | (uint64_t{a.twoSided} << 52) |
               (uint64_t(a.gpu->id) << 20) | uint64_t(a.submesh & 0xFFFFF);
    };
    std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
        const Instance &a = instances[x], &b = instances[y];
        uint64_t ka = key(a), kb = key(b);
        if (ka != kb) return ka < kb;
        return a.depth < b.depth;
    });
    upload.clear();
    auto emit = [&](std::vector<Batch>& out, bool casterRuns) {
        out.clear();
        const Instance* prev = nullptr;
        for (uint32_t idx : order) {
            const Instance& inst = instances[idx];
            bool same = prev && prev->gpu == inst.gpu && prev->submesh == inst.submesh && prev->twoSided == inst.twoSided &&
                        (casterRuns || (prev->variant == inst.variant && prev->transparent == inst.transparent &&
                                        prev->silhouette == inst.silhouette));
            if (!same) out.push_back({static_cast<int>(upload.size()), 0, &inst});
            upload.push_back(inst.data);
            ++out.back().count;
            prev = &inst;
        }
    };
    emit(viewBatches, false);
    stats.meshInstances += static_cast<int>(order.size());

    dynamicCasters.clear();
    staticCasters.clear();
    if (withShadows) {
        auto byMesh = [&](uint32_t x, uint32_t y) {
            const Instance &a = instances[x], &b = instances[y];
            if (a.gpu->id != b.gpu->id) return a.gpu->id < b.gpu->id;
            if (a.submesh != b.submesh) return a.submesh < b.submesh;
            return a.twoSided < b.twoSided;
        };
        order.clear();
        touchedTiles.reset();
        casterTiles.reset();
        for (const Instance& inst : instances)
            if (inst.caster) TouchTiles(inst.bounds, casterTiles);
        auto inMap = [&](const Instance& inst) { return inst.still && inst.track != ~0u && tracks[inst.track].inStaticMap; };
        for (uint32_t i = 0; i < instances.size(); ++i) {
            const Instance& inst = instances[i];
            if (inst.caster && !inMap(inst) && TouchTiles(inst.bounds, touchedTiles)) order.push_back(i);
        }
        std::sort(order.begin(), order.end(), byMesh);
        emit(dynamicCasters, true);
        if (redraw != StaticRedraw::None) {
            order.clear();
            for (uint32_t i = 0; i < instances.size(); ++i) {
                const Instance& inst = instances[i];
                if (!inst.caster || !inMap(inst)) continue;
                int x0, y0, x1, y1;
                if (!TileRect(inst.bounds, x0, y0, x1, y1)) continue;
                // A redraw of some tiles takes only the casters that reach into them.
                if (redraw == StaticRedraw::Tiles && (x1 < staleX0 || x0 > staleX1 || y1 < staleY0 || y0 > staleY1)) continue;
                order.push_back(i);
            }
            std::sort(order.begin(), order.end(), byMesh);
            emit(staticCasters, true);
        }
    }
    UploadDynamic(GL_ARRAY_BUFFER, instanceVbo, instanceCapacity, upload.data(),
                  static_cast<GLsizeiptr>(upload.size() * sizeof(InstanceData)));
}

void SceneRenderer::Impl::FindLight(World& world) {
    const Light* light = nullptr;
    if (RenderScene* rs = RenderScene::Find(world))
        for (const Light* l : rs->lights())
            if (l->kind == LightType::Directional && l->isActiveAndEnabled()) {
                light = l;
                break;
            }
    Vector3 d = light ? light->transform().forward() : Quaternion::Euler(50, -30, 0) * Vector3::forward();
    lightDir = d.normalized();
    if (lightDir.sqrMagnitude() < 0.5f) lightDir = {0, -1, 0};
    sunColor = kSunColor;
    lightCastsShadows = true;
    if (light) {
        Color c = light->color;
        float k = std::max(light->intensity, 0.0f);
        sunColor = {kSunColor.x * c.r * k, kSunColor.y * c.g * k, kSunColor.z * c.b * k};
        lightCastsShadows = light->shadows;
    }
}

LightBox SceneRenderer::Impl::ChooseLightBox(const Camera& cam) const {
    // Around what stays still (the level's ground and its fixed things), so the static map keeps
    // its box while characters and bricks move about; when that is too wide for a sharp map,
    // around the camera's focus, moved in steps so the static map is redrawn only now and then.
    Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    int n = 0;
    for (const Instance& inst : instances) {
        if (!inst.boundsBox || inst.bounds.extents.magnitude() > kMaxShadowRadius * 2) continue;
        lo = Vector3::Min(lo, inst.bounds.min());
        hi = Vector3::Max(hi, inst.bounds.max());
        ++n;
    }
    LightBox box;
    box.dir = lightDir;
    float radius = n ? (hi - lo).magnitude() * 0.5f : 1e30f;
    if (radius <= kMaxShadowRadius) {
        Vector3 c = (lo + hi) * 0.5f;
        box.centre = {Snap(c.x, 1), Snap(c.y, 1), Snap(c.z, 1)};
        box.radius = std::ceil(radius / 2.0f) * 2.0f + 2.0f;
    } else {
        Vector3 focus = cam.transform().position() + cam.transform().forward() * 18.0f;
        box.centre = {Snap(focus.x, 4), Snap(focus.y, 4), Snap(focus.z, 4)};
        box.radius = kMaxShadowRadius;
    }
    return box;
}

void SceneRenderer::Impl::SetLightMatrix(const LightBox& box) {
    Vector3 f = box.dir;
    Vector3 up = std::fabs(f.y) > 0.95f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
    Vector3 r = Vector3::Cross(up, f).normalized();
    Vector3 u = Vector3::Cross(f, r);
    float inv = 1.0f / std::max(box.radius, 0.01f);
    lightRight = r;
    lightUp = u;
    // Rows: x = r, y = u, z = f, each scaled into [-1, 1] around the centre.
    Matrix4x4 m;
    Vector3 rows[3] = {r, u, f};
    for (int row = 0; row < 3; ++row) {
        m.m[0][row] = rows[row].x * inv;
        m.m[1][row] = rows[row].y * inv;
        m.m[2][row] = rows[row].z * inv;
        m.m[3][row] = -Vector3::Dot(rows[row], box.centre) * inv;
    }
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
    m.m[3][3] = 1;
    std::memcpy(lightViewProj, &m.m[0][0], sizeof lightViewProj);
}

void SceneRenderer::Impl::DrawCasters(const std::vector<Batch>& list) {
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(shadowLightViewProj, 1, GL_FALSE, lightViewProj);
    // A closed shape's back faces lie behind its front ones from the light too: the map keeps the
    // nearest depth, so they change nothing and need not be drawn.
    glFrontFace(GL_CW);  // the light's view keeps the world's handedness, as the camera's does
    glCullFace(GL_BACK);
    bool culling = false;
    for (const Batch& b : list) {
        if (b.head->twoSided == culling) {
            culling = !b.head->twoSided;
            culling ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
        }
        GpuMesh& g = b.head->gpu->shadowLod ? *b.head->gpu->shadowLod : *b.head->gpu;
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t base = static_cast<size_t>(b.first) * sizeof(InstanceData);
        for (GLuint a = 0; a < 4; ++a)
            glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + a * 16));
        auto [firstIndex, indexCount] = g.submeshes[static_cast<size_t>(b.head->submesh)];
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * 4), b.count);
        ++stats.drawCalls;
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
}

bool SceneRenderer::Impl::TileRect(const Bounds& b, int& x0, int& y0, int& x1, int& y1) const {
    const float inv = 1.0f / std::max(staticBox.radius, 0.01f);
    const Vector3 d = b.center - staticBox.centre;
    auto span = [&](Vector3 axis, int& lo, int& hi) {
        float c = Vector3::Dot(axis, d) * inv;
        float e = (std::fabs(axis.x) * b.extents.x + std::fabs(axis.y) * b.extents.y + std::fabs(axis.z) * b.extents.z) * inv;
        if (c + e < -1.0f || c - e > 1.0f) return false;
        // A texel of slack for the filtered taps at the edge.
        const float pad = 2.0f / static_cast<float>(shadowSize);
        lo = std::clamp(static_cast<int>(std::floor((c - e - pad) * 0.5f * kTiles + kTiles * 0.5f)), 0, kTiles - 1);
        hi = std::clamp(static_cast<int>(std::floor((c + e + pad) * 0.5f * kTiles + kTiles * 0.5f)), 0, kTiles - 1);
        return true;
    };
    return span(lightRight, x0, x1) && span(lightUp, y0, y1);
}

bool SceneRenderer::Impl::TouchTiles(const Bounds& b, std::bitset<kTiles * kTiles>& tiles) const {
    int x0, y0, x1, y1;
    if (!TileRect(b, x0, y0, x1, y1)) return false;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) tiles.set(static_cast<size_t>(y * kTiles + x));
    return true;
}

void SceneRenderer::Impl::ShadowPass(StaticRedraw redraw) {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    const int t = shadowSize / kTiles;
    if (redraw != StaticRedraw::None) {
        glBindFramebuffer(GL_FRAMEBUFFER, staticFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        const bool tiles = redraw == StaticRedraw::Tiles;
        if (tiles) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(staleX0 * t, staleY0 * t, (staleX1 - staleX0 + 1) * t, (staleY1 - staleY0 + 1) * t);
        }
        glClear(GL_DEPTH_BUFFER_BIT);
        DrawCasters(staticCasters);
        glDisable(GL_SCISSOR_TEST);
        staticValid = true;
        ++(tiles ? staticPartialRedraws : staticRedraws);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, staticFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo);
    if (redraw == StaticRedraw::Whole) {
        glBlitFramebuffer(0, 0, shadowSize, shadowSize, 0, 0, shadowSize, shadowSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    } else {
        if (redraw == StaticRedraw::Tiles)
            for (int y = staleY0; y <= staleY1; ++y)
                for (int x = staleX0; x <= staleX1; ++x) dirtyTiles.set(static_cast<size_t>(y * kTiles + x));
        // Copy back the static depth where last frame's moving casters were (and where the static
        // map changed), one run of tiles at a time.
        for (int y = 0; y < kTiles; ++y)
            for (int x = 0; x < kTiles;) {
                if (!dirtyTiles.test(static_cast<size_t>(y * kTiles + x))) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < kTiles && dirtyTiles.test(static_cast<size_t>(y * kTiles + end))) ++end;
                glBlitFramebuffer(x * t, y * t, end * t, (y + 1) * t, x * t, y * t, end * t, (y + 1) * t, GL_DEPTH_BUFFER_BIT,
                                  GL_NEAREST);
                x = end;
            }
    }
    dirtyTiles = touchedTiles;
    if (!dynamicCasters.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, shadowSize, shadowSize);
        DrawCasters(dynamicCasters);
    }
    sampledShadow = shadowTexture;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::Impl::DrawBatches(bool transparent, const Matrix4x4& viewProj, const Camera& cam, float time,
                                       int silhouetted) {
    const LitProgram* bound = nullptr;
    auto use = [&](const LitProgram* p) {
        if (p == bound) return;
        glUseProgram(p->id);
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
        glUniformMatrix4fv(p->lightViewProj, 1, GL_FALSE, lightViewProj);
        glUniform3f(p->lightDir, lightDir.x, lightDir.y, lightDir.z);
        glUniform3f(p->sunColor, sunColor.x, sunColor.y, sunColor.z);
        glUniform3f(p->skyColor, 0.62f, 0.68f, 0.78f);
        glUniform3f(p->groundColor, 0.42f, 0.38f, 0.36f);
        Vector3 cp = cam.transform().position();
        glUniform3f(p->cameraPos, cp.x, cp.y, cp.z);
        glUniform1f(p->time, time);
        glUniform1f(p->shadowTexel, 1.0f / static_cast<float>(shadowSize));
        bound = p;
    };
    bool culling = false;
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);  // the world is left-handed: clockwise triangles face the viewer
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sampleShadows ? sampledShadow : 0);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : viewBatches) {
        const Instance& head = *b.head;
        if (head.transparent != transparent) continue;
        if ((silhouetted < 0 && head.silhouette) || (silhouetted > 0 && !head.silhouette)) continue;
        const int variant = head.variant | (sampleShadows && !(head.variant & kUnlit) ? kShadowed : 0);
        const LitProgram* p = Lit(variant);
        if (!p) continue;
        use(p);
        // Back faces of closed shapes are hidden behind their front faces: skip their pixels.
        const bool cull = !head.twoSided && !transparent;
        if (cull != culling) {
            cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
            culling = cull;
        }
        GpuMesh& g = *head.gpu;
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t base = static_cast<size_t>(b.first) * sizeof(InstanceData);
        for (GLuint a = 0; a < 9; ++a)
            glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + a * 16));
        auto [firstIndex, indexCount] = g.submeshes[static_cast<size_t>(head.submesh)];
        const LitProgram* plain = (variant & kShadowed) && !g.cells.empty() && b.count == 1 ? Lit(variant & ~kShadowed) : nullptr;
        if (!plain) {
            glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * 4), b.count);
            ++stats.drawCalls;
            continue;
        }
        // A wide plane: the shadow lookup costs as much where the map holds no shadow, so the
        // cells outside every caster's tiles are drawn without it (the same picture, as the map
        // there holds nothing nearer than the far plane). Runs of alike cells go in one call.
        Matrix4x4 model;
        std::memcpy(&model.m[0][0], head.data.model, sizeof head.data.model);
        auto shaded = [&](size_t cell) {
            int x0, y0, x1, y1;
            if (!TileRect(TransformBounds(g.cells[cell], model), x0, y0, x1, y1)) return false;
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    if (casterTiles.test(static_cast<size_t>(y * kTiles + x))) return true;
            return false;
        };
        size_t start = 0;
        bool runShaded = shaded(0);
        for (size_t cell = 1; cell <= g.cells.size(); ++cell) {
            const bool next = cell < g.cells.size() && shaded(cell);
            if (cell < g.cells.size() && next == runShaded) continue;
            use(runShaded ? p : plain);
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>((cell - start) * 6), GL_UNSIGNED_INT,
                                    reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex + static_cast<int>(start) * 6) * 4), 1);
            ++stats.drawCalls;
            start = cell;
            runShaded = next;
        }
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);  // the GL default, as the other passes expect
    glBindVertexArray(0);
}

// Parts made in code: each part reads its own material (or the renderer's) and the tint.
void SceneRenderer::Impl::AddSubmitted(ShaderLibrary& shaders, InstanceRenderer& r, const SurfaceLook& look, bool cast) {
    submitted.clear();
    r.SubmitInstances(submitted);
    for (const RenderInstance& part : submitted) {
        if (!part.mesh || part.mesh->vertices.empty()) continue;
        SurfaceLook l = part.material ? LookOf(shaders, part.material, r.sharedMaterials) : look;
        l.color = Color(l.color.r * part.tint.r, l.color.g * part.tint.g, l.color.b * part.tint.b, l.color.a * part.tint.a);
        l.transparent = l.transparent || l.color.a < 0.999f;
        if (part.flags & kInstanceSilhouette) l.kind |= kSilhouette;
        bool castPart = cast && !(part.flags & kInstanceNoShadow) && !l.transparent && l.castsShadows;
        PushInstance(part.mesh, part.submesh, part.model, l, castPart);
    }
}

void SceneRenderer::Impl::DrawSilhouettes(const Matrix4x4& viewProj, const Camera& cam) {
    bool any = false;
    for (const Batch& b : viewBatches)
        if (b.head->silhouette && !b.head->transparent) any = true;
    if (!any) return;
    glUseProgram(silhouetteProgram);
    glUniformMatrix4fv(silViewProj, 1, GL_FALSE, &viewProj.m[0][0]);
    Vector3 cp = cam.transform().position();
    glUniform3f(silCameraPos, cp.x, cp.y, cp.z);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_GREATER);
    // Front faces only: a part's own back faces lie behind its front and would wash it over.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // as the lit pass: the world is left-handed
    for (const Batch& b : viewBatches) {
        const Instance& head = *b.head;
        if (!head.silhouette || head.transparent) continue;
        GpuMesh& g = *head.gpu;
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t base = static_cast<size_t>(b.first) * sizeof(InstanceData);
        for (GLuint a = 0; a < 5; ++a)
            glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + a * 16));
        auto [firstIndex, indexCount] = g.submeshes[static_cast<size_t>(head.submesh)];
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * 4), b.count);
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::Impl::RowsCoveredByPlanes(const Matrix4x4& vp, int vw, int vh, int& bottom, int& top) {
    bottom = top = 0;
    const Mesh* plane = Mesh::GetPrimitive(PrimitiveType::Plane);
    coveredRows.assign(static_cast<size_t>(std::max(vh, 0)), 0);
    bool any = false;
    for (const Instance& inst : instances) {
        if (!inst.visible || inst.transparent || inst.mesh != plane || inst.submesh != 0) continue;
        // The quad's corners in clip space, cut by the near and the far plane.
        const Bounds& mb = plane->bounds();
        const float* m = inst.data.model;  // column-major
        struct Clip {
            float x, y, z, w;
        };
        Clip poly[8], cut[8];
        int n = 0;
        for (int k = 0; k < 4; ++k) {
            const float px = mb.center.x + ((k == 1 || k == 2) ? mb.extents.x : -mb.extents.x);
            const float pz = mb.center.z + (k >= 2 ? mb.extents.z : -mb.extents.z);
            const float wx = m[0] * px + m[4] * mb.center.y + m[8] * pz + m[12];
            const float wy = m[1] * px + m[5] * mb.center.y + m[9] * pz + m[13];
            const float wz = m[2] * px + m[6] * mb.center.y + m[10] * pz + m[14];
            float c[4];
            for (int row = 0; row < 4; ++row) c[row] = vp.m[0][row] * wx + vp.m[1][row] * wy + vp.m[2][row] * wz + vp.m[3][row];
            poly[n++] = {c[0], c[1], c[2], c[3]};
        }
        for (float side : {1.0f, -1.0f}) {  // z + w >= 0 (near), w - z >= 0 (far)
            int m2 = 0;
            for (int i = 0; i < n; ++i) {
                const Clip &a = poly[i], &b = poly[(i + 1) % n];
                const float da = a.w + side * a.z, db = b.w + side * b.z;
                if (da >= 0) cut[m2++] = a;
                if ((da >= 0) != (db >= 0)) {
                    const float t = da / (da - db);
                    cut[m2++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
                }
            }
            n = m2;
            std::copy(cut, cut + n, poly);
        }
        if (n < 3) continue;
        // In pixels of the view; a convex polygon, either way round.
        float xs[8], ys[8];
        bool ok = true;
        for (int i = 0; i < n; ++i) {
            if (poly[i].w <= 1e-6f) ok = false;
            xs[i] = (poly[i].x / poly[i].w * 0.5f + 0.5f) * static_cast<float>(vw);
            ys[i] = (poly[i].y / poly[i].w * 0.5f + 0.5f) * static_cast<float>(vh);
        }
        if (!ok) continue;
        float area = 0;
        for (int i = 0; i < n; ++i) area += xs[i] * ys[(i + 1) % n] - xs[(i + 1) % n] * ys[i];
        if (std::fabs(area) < 1.0f) continue;
        const float turn = area > 0 ? 1.0f : -1.0f;
        auto inside = [&](float x, float y) {
            for (int i = 0; i < n; ++i) {
                const int j = (i + 1) % n;
                // A pixel of slack inwards: rounding at the rasteriser's edges.
                const float ex = xs[j] - xs[i], ey = ys[j] - ys[i];
                const float len = std::sqrt(ex * ex + ey * ey);
                if (len <= 0) continue;
                if (turn * (ex * (y - ys[i]) - ey * (x - xs[i])) < len) return false;
            }
            return true;
        };
        const float left = -1.0f, right = static_cast<float>(vw) + 1.0f;
        for (int y = 0; y < vh; ++y) {
            if (coveredRows[static_cast<size_t>(y)]) continue;
            const float y0 = static_cast<float>(y) - 1.0f, y1 = static_cast<float>(y) + 2.0f;
            if (inside(left, y0) && inside(right, y0) && inside(left, y1) && inside(right, y1)) {
                coveredRows[static_cast<size_t>(y)] = 1;
                any = true;
            }
        }
    }
    if (!any) return;
    while (bottom < vh && coveredRows[static_cast<size_t>(bottom)]) ++bottom;
    while (top < vh - bottom && coveredRows[static_cast<size_t>(vh - 1 - top)]) ++top;
}

void SceneRenderer::Impl::DrawBackground(const Camera& cam, const Matrix4x4& viewProj, int vx, int vy, int vw, int vh) {
    Color top, bottom;
    if (background) {
        top = background->GetColor(backgroundShader->gradientTopProperty);
        bottom = background->GetColor(backgroundShader->gradientBottomProperty);
    } else if (cam.clearFlags == CameraClearFlags::Skybox) {
        top = {0.36f, 0.62f, 0.9f, 1};
        bottom = {0.78f, 0.88f, 0.96f, 1};
    } else {
        return;
    }
    // At the far plane, after the opaque things: the depth test leaves only the uncovered pixels.
    // Still, testing a pixel costs about as much as drawing it on a software rasteriser, so rows
    // that a flat quad such as the sea covers from edge to edge are left out.
    int coveredBelow = 0, coveredAbove = 0;
    RowsCoveredByPlanes(viewProj, vw, vh, coveredBelow, coveredAbove);
    if (coveredBelow + coveredAbove >= vh) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy + coveredBelow, vw, vh - coveredBelow - coveredAbove);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(backgroundProgram);
    glUniform3f(bgTop, top.r, top.g, top.b);
    glUniform3f(bgBottom, bottom.r, bottom.g, bottom.b);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void SceneRenderer::Impl::DrawSprites(const Matrix4x4& viewProj) {
    if (sprites.empty()) return;
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(spriteProgram);
    glUniformMatrix4fv(sViewProj, 1, GL_FALSE, &viewProj.m[0][0]);
    glBindVertexArray(emptyVao);
    glActiveTexture(GL_TEXTURE0);
    for (const SpriteRenderer* sr : sprites) {
        const Sprite& sp = *sr->sprite.get();
        const detail::GpuTexture& tex = textures.Get(sp.texture);
        Vector2 size = sp.worldSize();
        float u0 = 0, v0 = 1, u1 = 1, v1 = 0;
        if (sp.rect.width > 0 && sp.rect.height > 0) {
            u0 = sp.rect.x / tex.width;
            u1 = (sp.rect.x + sp.rect.width) / tex.width;
            v0 = 1.0f - sp.rect.y / tex.height;
            v1 = 1.0f - (sp.rect.y + sp.rect.height) / tex.height;
        } else {
            float ppu = sp.pixelsPerUnit > 0 ? sp.pixelsPerUnit : 100.0f;
            size = {tex.width / ppu, tex.height / ppu};
            if (tex.width <= 1) size = {1, 1};
        }
        if (sr->flipX) std::swap(u0, u1);
        if (sr->flipY) std::swap(v0, v1);
        float x0 = -sp.pivot.x * size.x, y0 = -sp.pivot.y * size.y;
        glUniformMatrix4fv(sModel, 1, GL_FALSE, &sr->transform().localToWorldMatrix().m[0][0]);
        glUniform4f(sRect, x0, y0, x0 + size.x, y0 + size.y);
        glUniform4f(sUv, u0, v0, u1, v1);
        Color c = sr->color;
        if (const Material* m = sr->sharedMaterial(); m && (m->HasProperty("_BaseColor") || m->HasProperty("_Color"))) {
            Color mc = m->color();
            c = {c.r * mc.r, c.g * mc.g, c.b * mc.b, c.a * mc.a};
        }
        glUniform4f(sColor, c.r, c.g, c.b, c.a);
        glBindTexture(GL_TEXTURE_2D, tex.id);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        ++stats.drawCalls;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::Impl::DrawParticles(World& world, const Camera& cam, const Matrix4x4& viewProj) {
    particleSystems.clear();
    for (const auto& scene : engine::ScenesOf(world))
        scene->ForEachObject([&](SceneObject* o) {
            if (o->activeInHierarchy() && cam.cullingMask.Contains(o->layer)) o->GetComponents(particleSystems);
        });
    particles.clear();
    for (ParticleSystem* ps : particleSystems) {
        if (!ps->enabled() || ps->particleCount() == 0) continue;
        const bool local = ps->simulationSpace == ParticleSimulationSpace::Local;
        const Matrix4x4& m = ps->transform().localToWorldMatrix();
        const Particle* p = ps->particles();
        for (int i = 0; i < ps->particleCount(); ++i) {
            Vector3 pos = local ? m.MultiplyPoint3x4(p[i].position) : p[i].position;
            float life = p[i].lifetime > 0 ? Mathf::Clamp01(p[i].age / p[i].lifetime) : 1.0f;
            float fade = 1.0f - life * life;  // fades out towards the end of its life
            ParticleData& d = particles.emplace_back();
            d.posSize[0] = pos.x;
            d.posSize[1] = pos.y;
            d.posSize[2] = pos.z;
            d.posSize[3] = p[i].size;
            Store(d.color, Color(p[i].color.r, p[i].color.g, p[i].color.b, p[i].color.a * fade));
        }
    }
    stats.particles += static_cast<int>(particles.size());
    if (particles.empty()) return;
    UploadDynamic(GL_ARRAY_BUFFER, particleVbo, particleCapacity, particles.data(),
                  static_cast<GLsizeiptr>(particles.size() * sizeof(ParticleData)));
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glUseProgram(particleProgram);
    glUniformMatrix4fv(pViewProj, 1, GL_FALSE, &viewProj.m[0][0]);
    Vector3 right = cam.transform().right(), up = cam.transform().up();
    glUniform3f(pRight, right.x, right.y, right.z);
    glUniform3f(pUp, up.x, up.y, up.z);
    glBindVertexArray(particleVao);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles.size()));
    ++stats.drawCalls;
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

Camera* MainCameraOf(const std::vector<Camera*>& cameras) {
    for (Camera* c : cameras)
        if (c->CompareTag(kMainCamera)) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

void SceneRenderer::Impl::DrawWorldLabels(World& world, int width, int height, const std::vector<UiDrawItem>* uiItems) {
    const Camera* cam = MainCameraOf(cameras);
    if (!cam) return;
    LayOutWorldLabels(world, *cam, font, uiItems, static_cast<float>(width), static_cast<float>(height), labelScratch,
                      labels);
    if (labels.empty()) return;
    glViewport(0, 0, width, height);
    stats.drawCalls += ui.DrawLabels(labels, width, height);
}

StaticRedraw SceneRenderer::Impl::StaticMapStale(const LightBox& box) const {
    if (!staticValid || !(box == staticBox)) return StaticRedraw::Whole;
    int still = 0, mapped = 0;
    for (const Instance& inst : instances)
        if (inst.caster && inst.still) {
            ++still;
            if (tracks[inst.track].inStaticMap) ++mapped;
        }
    // A caster of the map went away unseen (disabled, destroyed, out of the camera's mask): its
    // tiles are not known, so the whole map is redrawn soon (not every frame).
    if (mapped != staticDrawnCount)
        return framesSinceStatic >= kStaticRedrawFrames ? StaticRedraw::Whole : StaticRedraw::None;
    // Where a caster moved off, its old shadow goes at once, by redrawing just those tiles.
    if (staticStaleTiles.any()) return StaticRedraw::Tiles;
    // Casters that came to rest are drawn with the moving ones meanwhile, which looks the same:
    // take them in when enough have gathered or after a while.
    const int waiting = still - mapped;
    if (waiting > 0 && (waiting >= kStaticBatchWaiting || framesSinceStatic >= kStaticLatestFrames)) return StaticRedraw::Tiles;
    return StaticRedraw::None;
}

void SceneRenderer::Impl::MarkStaticMap(const LightBox& box, StaticRedraw redraw) {
    if (redraw == StaticRedraw::Whole) {
        for (Track& t : tracks) t.inStaticMap = false;
        staticDrawnCount = 0;
        staticBox = box;
        SetLightMatrix(box);
    }
    // Newcomers go in; a redraw of some tiles covers theirs too.
    for (const Instance& inst : instances) {
        if (!inst.caster || !inst.still) continue;
        Track& t = tracks[inst.track];
        if (t.inStaticMap && redraw == StaticRedraw::Tiles) continue;
        int x0, y0, x1, y1;
        if (!TileRect(inst.bounds, x0, y0, x1, y1)) x0 = y0 = x1 = y1 = 0;
        t.tiles[0] = static_cast<uint8_t>(x0);
        t.tiles[1] = static_cast<uint8_t>(y0);
        t.tiles[2] = static_cast<uint8_t>(x1);
        t.tiles[3] = static_cast<uint8_t>(y1);
        if (redraw == StaticRedraw::Tiles)
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) staticStaleTiles.set(static_cast<size_t>(y * kTiles + x));
    }
    for (const Instance& inst : instances)
        if (inst.caster && inst.still && !tracks[inst.track].inStaticMap) {
            tracks[inst.track].inStaticMap = true;
            ++staticDrawnCount;
        }
    // Multi-part renderers push one instance per part: count them all, once each.
    if (redraw == StaticRedraw::Tiles) {
        staleX0 = staleY0 = kTiles;
        staleX1 = staleY1 = -1;
        for (int y = 0; y < kTiles; ++y)
            for (int x = 0; x < kTiles; ++x)
                if (staticStaleTiles.test(static_cast<size_t>(y * kTiles + x))) {
                    staleX0 = std::min(staleX0, x);
                    staleY0 = std::min(staleY0, y);
                    staleX1 = std::max(staleX1, x);
                    staleY1 = std::max(staleY1, y);
                }
    }
    staticStaleTiles.reset();
    framesSinceStatic = 0;
}

// ---- SceneRenderer ------------------------------------------------------------------------------

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::Init() {
    if (impl_->ready) return true;
    if (!impl_->Init()) {
        LogError("gl: the renderer cannot start on this OpenGL context");
        return false;
    }
    impl_->ready = true;
    return true;
}

bool SceneRenderer::initialised() const { return impl_->ready; }
const FrameStats& SceneRenderer::stats() const { return impl_->stats; }
void SceneRenderer::Finish() const { glFinish(); }
void SceneRenderer::SetShadows(bool on) {
    if (on && !impl_->shadows) impl_->staticValid = false;  // what stood still may have moved meanwhile
    impl_->shadows = on;
}
void SceneRenderer::SetShadowMapSize(int size) {
    impl_->adaptive = false;
    impl_->shadowSize = size >= 2048 ? 2048 : 1024;
}

void SceneRenderer::SetRenderScale(float scale) {
    impl_->fixedScale = std::clamp(std::isfinite(scale) ? scale : 1.0f, kMinRenderScale, 1.0f);
    if (impl_->adaptive) impl_->governor.Configure(impl_->governorBudget, false, impl_->fixedScale);
}

void SceneRenderer::EnableAdaptiveQuality(float budgetMs, bool autoScale) {
    impl_->adaptive = true;
    impl_->governorBudget = budgetMs;
    impl_->governor.Configure(budgetMs, autoScale, impl_->fixedScale);
}

void SceneRenderer::ReportFrameTime(float ms) {
    if (impl_->adaptive) impl_->governor.AddFrame(ms);
}

float SceneRenderer::renderScale() const {
    return impl_->adaptive && impl_->governor.autoScale() ? impl_->governor.renderScale() : impl_->fixedScale;
}

int SceneRenderer::shadowMapSize() const { return impl_->adaptive ? impl_->governor.shadowMapSize() : impl_->shadowSize; }
void SceneRenderer::SetPassTiming(bool on) {
    impl_->passTiming = on;
    impl_->passTimes = {};
}
const PassTimes& SceneRenderer::passTimes() const { return impl_->passTimes; }

const char* PassTimes::Name(int pass) {
    static const char* const names[kCount] = {"prepare", "shadows",   "opaque", "background", "transparent",
                                              "particles", "upscale", "labels", "ui"};
    return pass >= 0 && pass < kCount ? names[pass] : "?";
}

int SceneRenderer::staticShadowRedraws() const { return impl_->staticRedraws; }
int SceneRenderer::staticShadowTileRedraws() const { return impl_->staticPartialRedraws; }

void SceneRenderer::Render(World& world, int width, int height) {
    Impl& d = *impl_;
    const auto started = std::chrono::steady_clock::now();
    d.stats = {};
    if (!d.ready || width < 1 || height < 1) return;
    if (d.passTiming) {
        glFinish();
        d.lapStart = std::chrono::steady_clock::now();
        ++d.passTimes.frames;
    }
    d.shadowSize = shadowMapSize();
    const float scale = renderScale();
    int sw = std::max(1, static_cast<int>(std::lround(width * scale)));
    int sh = std::max(1, static_cast<int>(std::lround(height * scale)));
    bool scaled = (sw != width || sh != height) && d.EnsureSceneTarget(sw, sh);
    if (!scaled) sw = width, sh = height;
    glBindFramebuffer(GL_FRAMEBUFFER, scaled ? d.sceneFbo : 0);
    glViewport(0, 0, sw, sh);
    glDepthMask(GL_TRUE);
    glClearColor(0.08f, 0.09f, 0.11f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    d.cameras.clear();
    if (RenderScene* rs = RenderScene::Find(world))
        for (Camera* c : rs->cameras())
            if (c->isActiveAndEnabled()) d.cameras.push_back(c);
    std::stable_sort(d.cameras.begin(), d.cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    if (!d.cameras.empty()) d.FindLight(world);
    const float time = static_cast<float>(engine::TimeOf(world).unscaledTime);
    const bool shadows = d.shadows && d.lightCastsShadows;
    ++d.framesSinceStatic;
    d.sampleShadows = shadows;  // the lit variants sample the map only when it is drawn

    for (size_t ci = 0; ci < d.cameras.size(); ++ci) {
        Camera& cam = *d.cameras[ci];
        cam.SetTargetSize(width, height);
        Matrix4x4 viewProj = cam.ViewProjection(static_cast<float>(sw), static_cast<float>(sh));
        d.frustum.From(viewProj);
        d.viewPos = cam.transform().position();
        d.viewForward = cam.transform().forward();
        d.pixelsPerUnit = cam.orthographic ? 0.0f
                                           : static_cast<float>(sh) * cam.rect.height /
                                                 (2.0f * std::tan(cam.fieldOfView * 0.5f * Mathf::Deg2Rad));
        const bool shadowPass = shadows && ci == 0;
        d.Gather(world, cam, ci == 0);
        StaticRedraw redraw = StaticRedraw::None;
        LightBox box;
        if (shadowPass) {
            d.EnsureShadowMaps();
            box = d.ChooseLightBox(cam);
            redraw = d.StaticMapStale(box);
            if (redraw != StaticRedraw::None) d.MarkStaticMap(box, redraw);
            // Newcomers outside the light's box leave no tiles to redraw.
            if (redraw == StaticRedraw::Tiles && d.staleX1 < d.staleX0) redraw = StaticRedraw::None;
        }
        d.BuildBatches(shadowPass, redraw);
        d.Lap(PassTimes::Prepare);
        if (shadowPass) d.ShadowPass(redraw);
        d.Lap(PassTimes::Shadows);

        glBindFramebuffer(GL_FRAMEBUFFER, scaled ? d.sceneFbo : 0);
        const Rect& vr = cam.rect;
        int vx = static_cast<int>(vr.x * sw), vy = static_cast<int>(vr.y * sh);
        int vw = std::max(1, static_cast<int>(vr.width * sw)), vh = std::max(1, static_cast<int>(vr.height * sh));
        glViewport(vx, vy, vw, vh);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        switch (cam.clearFlags) {
            case CameraClearFlags::SolidColor:
            case CameraClearFlags::Skybox:
                glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Depth:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Nothing:
                break;
        }
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        // Silhouetted things are drawn after their wash: the wash is tested against everything
        // else only, so a figure's own parts never wash each other, and where it is in plain
        // sight it then draws over its wash.
        d.DrawBatches(false, viewProj, cam, time, -1);
        d.DrawSilhouettes(viewProj, cam);
        d.DrawBatches(false, viewProj, cam, time, 1);
        d.Lap(PassTimes::Opaque);
        // The background goes behind what is already drawn: only the pixels nothing covers pay.
        if (cam.clearFlags == CameraClearFlags::SolidColor || cam.clearFlags == CameraClearFlags::Skybox)
            d.DrawBackground(cam, viewProj, vx, vy, vw, vh);
        d.DrawSprites(viewProj);
        d.Lap(PassTimes::Background);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        d.DrawBatches(true, viewProj, cam, time);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        d.Lap(PassTimes::Transparent);
        d.DrawParticles(world, cam, viewProj);
        d.Lap(PassTimes::Particles);
    }

    if (scaled) {
        // The 3D views grow onto the window; labels and the UI are drawn after at full size.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ++d.stats.drawCalls;
        d.Lap(PassTimes::Upscale);
    }
    const std::vector<UiDrawItem>* items = nullptr;
    EventSystem* events = engine::FindSystem<EventSystem>(world);
    if (events) {
        if (events->screenWidth() != width || events->screenHeight() != height) events->SetResolution(width, height);
        items = &events->BuildDrawList();
    }
    d.DrawWorldLabels(world, width, height, items);
    d.Lap(PassTimes::Labels);
    glViewport(0, 0, width, height);
    if (items) {
        d.stats.drawCalls += d.ui.Draw(*items, width, height, d.textures);
        d.stats.uiQuads = d.ui.quadCount();
    }
    d.Lap(PassTimes::Ui);

    // Hand the frame to the driver now: a software renderer drawing straight to an offscreen
    // surface otherwise queues frame after frame of commands (hundreds of megabytes).
    glFlush();
    if (RenderScene* rs = RenderScene::Find(world)) {
        RenderFrameInfo& info = rs->frameInfo();
        info.renderMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - started).count();
        info.renderScale = scaled ? scale : 1.0f;
        info.autoScale = d.adaptive && d.governor.autoScale();
        info.shadowMapSize = shadows ? d.shadowSize : 0;
        info.drawCalls = d.stats.drawCalls;
    }
}

void SceneRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba) const {
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows start at the bottom; pictures start at the top.
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
}

bool SceneRenderer::SaveScreenshot(const std::string& path, int width, int height) const {
    std::vector<uint8_t> rgba;
    ReadPixels(width, height, rgba);
    if (!WritePng(path, width, height, rgba)) {
        LogError("gl: cannot write the screenshot '" + path + "'");
        return false;
    }
    Log("gl: screenshot written to " + path + " (" + std::to_string(width) + "x" + std::to_string(height) + ")");
    return true;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width < 1 || height < 1 || rgba.size() < static_cast<size_t>(width) * height * 4) return false;
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

}  // namespace engine::gl
