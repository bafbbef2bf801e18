#include "engine/render/gl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/InstanceRenderer.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderScene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/gl/FontAtlas.h"
#include "engine/render/gl/detail/GlUtil.h"
#include "engine/render/gl/detail/Shaders.h"
#include "engine/render/gl/detail/TextureCache.h"
#include "engine/render/gl/detail/UiDrawer.h"
#include "engine/ui/EventSystem.h"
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

using detail::BuildProgram;
using detail::UploadDynamic;

// Kind bits of an instance (mirrored in the lit and shadow shaders).
constexpr int kFill = 1, kPole = 2, kWater = 4, kUnlit = 8, kSelected = 16, kNoShadow = 32, kSilhouette = 64;

// World labels: the authored font size is the glyph height in pixels on a 1080-pixel-tall screen
// seen from 30 units away; nearer labels grow and farther ones shrink, within these bounds.
constexpr float kLabelReferenceDistance = 30.0f, kLabelReferenceHeight = 1080.0f;
constexpr float kLabelMinScale = 1.0f, kLabelMaxScale = 1.6f;

const Color kDefaultSurface{0.82f, 0.82f, 0.8f, 1.0f};
const Color kPlayerPole{0.2f, 0.5f, 1.0f, 1.0f};
const Color kEnemyPole{0.95f, 0.28f, 0.25f, 1.0f};

struct InstanceData {
    float model[16];
    float color[4];
    float params[4];  // fill, player amount, enemy amount, selected
    float flags[4];   // kind bits, mesh floor, mesh height, unused
    float playerColor[4];
    float enemyColor[4];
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
    std::vector<std::pair<int, int>> submeshes;  // first index, index count
    float minY = 0, height = 1;
};

struct Instance {
    const Mesh* mesh;
    int submesh;
    bool transparent;
    InstanceData data;
};

void Store(float* dst, Color c) {
    dst[0] = c.r;
    dst[1] = c.g;
    dst[2] = c.b;
    dst[3] = c.a;
}

bool Contains(const std::string& s, const char* what) { return s.find(what) != std::string::npos; }

// Reads what the shader shows of a renderer's materials into an instance.
struct SurfaceLook {
    Color color = kDefaultSurface;
    Color player = kPlayerPole, enemy = kEnemyPole;
    float fill = 1, playerAmount = 0, enemyAmount = 1, selected = 1;
    int kind = 0;
    bool transparent = false;
    bool background = false;
};

SurfaceLook LookOf(const Material* m, const std::vector<Ref<Material>>& slots) {
    SurfaceLook s;
    if (m) {
        if (m->HasProperty("_TopColor") || m->HasProperty("_BottomColor")) s.background = true;
        if (m->HasProperty("_BaseColor") || m->HasProperty("_Color")) s.color = m->color();
        if (m->HasProperty("_FillAmount")) {
            s.kind |= kFill;
            s.fill = m->GetFloat("_FillAmount");
        }
        if (m->HasProperty("_PlayerAmount") || m->HasProperty("_EnemyAmount")) {
            s.kind |= kPole;
            if (m->HasProperty("_PlayerAmount")) s.playerAmount = m->GetFloat("_PlayerAmount");
            if (m->HasProperty("_EnemyAmount")) s.enemyAmount = m->GetFloat("_EnemyAmount");
            if (m->HasProperty("_PlayerColor")) s.player = m->GetColor("_PlayerColor");
            if (m->HasProperty("_EnemyColor")) s.enemy = m->GetColor("_EnemyColor");
        }
        if (Contains(m->shader, "Water")) s.kind |= kWater;
        if (Contains(m->shader, "Unlit")) s.kind |= kUnlit;
        s.transparent = m->renderQueue >= 3000 || s.color.a < 0.999f;
    }
    for (const Ref<Material>& r : slots)
        if (const Material* x = r.get(); x && x->HasProperty("_SelectedColor")) {
            s.kind |= kSelected;
            s.selected = x->GetFloat("_SelectedColor");
        }
    return s;
}

void FillInstance(InstanceData& d, const Matrix4x4& model, const SurfaceLook& s, const GpuMesh& gm, bool castShadow) {
    std::memcpy(d.model, &model.m[0][0], sizeof d.model);
    Store(d.color, s.color);
    d.params[0] = s.fill;
    d.params[1] = s.playerAmount;
    d.params[2] = s.enemyAmount;
    d.params[3] = s.selected;
    d.flags[0] = static_cast<float>(s.kind | (castShadow ? 0 : kNoShadow));
    d.flags[1] = gm.minY;
    d.flags[2] = gm.height;
    d.flags[3] = 0;
    Store(d.playerColor, s.player);
    Store(d.enemyColor, s.enemy);
}

}  // namespace

struct SceneRenderer::Impl {
    bool ready = false;
    bool shadows = true;
    int shadowSize = 2048, shadowAllocated = 0;
    FrameStats stats;

    GLuint litProgram = 0, shadowProgram = 0, silhouetteProgram = 0, backgroundProgram = 0, particleProgram = 0, spriteProgram = 0;
    struct {
        GLint viewProj, lightViewProj, lightDir, sunColor, skyColor, groundColor, cameraPos, time, shadows, shadowTexel;
    } lit{};
    GLint shadowLightViewProj = -1, bgTop = -1, bgBottom = -1, silViewProj = -1, silCameraPos = -1;
    GLint pViewProj = -1, pRight = -1, pUp = -1;
    GLint sViewProj = -1, sModel = -1, sRect = -1, sUv = -1, sColor = -1;
    GLuint instanceVbo = 0, particleVbo = 0, particleVao = 0, emptyVao = 0;
    GLsizeiptr instanceCapacity = 0, particleCapacity = 0;
    GLuint shadowFbo = 0, shadowTexture = 0;

    std::unordered_map<const Mesh*, GpuMesh> meshes;
    detail::TextureCache textures;
    FontAtlas font;
    detail::UiDrawer ui;

    // Reused every frame so that steady frames do not allocate.
    std::vector<Camera*> cameras;
    std::vector<Instance> instances;
    std::vector<RenderInstance> submitted;
    std::vector<InstanceData> upload;
    std::vector<ParticleData> particles;
    std::vector<ParticleSystem*> particleSystems;
    std::vector<const SpriteRenderer*> sprites;
    std::vector<std::pair<int, int>> ranges;  // instance ranges per batch: first, count
    std::vector<Text*> texts;
    std::vector<detail::WorldLabel> labels;
    const Material* background = nullptr;
    Ref<SceneObject> light;
    uint64_t lightSearchVersion = 0;
    float lightViewProj[16] = {};
    Vector3 lightDir{0, -1, 0};

    bool Init();
    GpuMesh* Upload(const Mesh* mesh);
    void Gather(World& world, const Camera& cam);
    void AddSubmitted(InstanceRenderer& r, const SurfaceLook& look, bool cast);
    void DrawSilhouettes(const Matrix4x4& viewProj, const Camera& cam);
    void PushInstance(const Mesh* mesh, int submesh, const Matrix4x4& model, const SurfaceLook& look, bool castShadow);
    void BuildBatches();
    void FindLight(World& world);
    void ShadowPass(const Camera& cam);
    void DrawBatches(bool transparent, const Matrix4x4& viewProj, const Camera& cam, float time);
    void DrawBackground(const Camera& cam);
    void DrawSprites(const Matrix4x4& viewProj);
    void DrawParticles(World& world, const Camera& cam, const Matrix4x4& viewProj);
    void EnsureShadowMap();
    void DrawWorldLabels(World& world, int width, int height);
};

bool SceneRenderer::Impl::Init() {
    litProgram = BuildProgram("lit", detail::kLitVertex, detail::kLitFragment);
    shadowProgram = BuildProgram("shadow", detail::kShadowVertex, detail::kShadowFragment);
    backgroundProgram = BuildProgram("background", detail::kBackgroundVertex, detail::kBackgroundFragment);
    particleProgram = BuildProgram("particles", detail::kParticleVertex, detail::kParticleFragment);
    spriteProgram = BuildProgram("sprite", detail::kSpriteVertex, detail::kSpriteFragment);
    silhouetteProgram = BuildProgram("silhouette", detail::kSilhouetteVertex, detail::kSilhouetteFragment);
    if (!litProgram || !shadowProgram || !silhouetteProgram || !backgroundProgram || !particleProgram || !spriteProgram) return false;
    lit.viewProj = glGetUniformLocation(litProgram, "uViewProj");
    lit.lightViewProj = glGetUniformLocation(litProgram, "uLightViewProj");
    lit.lightDir = glGetUniformLocation(litProgram, "uLightDir");
    lit.sunColor = glGetUniformLocation(litProgram, "uSunColor");
    lit.skyColor = glGetUniformLocation(litProgram, "uSkyColor");
    lit.groundColor = glGetUniformLocation(litProgram, "uGroundColor");
    lit.cameraPos = glGetUniformLocation(litProgram, "uCameraPos");
    lit.time = glGetUniformLocation(litProgram, "uTime");
    lit.shadows = glGetUniformLocation(litProgram, "uShadows");
    lit.shadowTexel = glGetUniformLocation(litProgram, "uShadowTexel");
    glUseProgram(litProgram);
    glUniform1i(glGetUniformLocation(litProgram, "uShadowMap"), 1);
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

void SceneRenderer::Impl::EnsureShadowMap() {
    if (shadowAllocated == shadowSize) return;
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    if (!shadowTexture) glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize, shadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowAllocated = shadowSize;
}

GpuMesh* SceneRenderer::Impl::Upload(const Mesh* mesh) {
    GpuMesh& g = meshes[mesh];
    // A mesh freed and another made at the same address has a new handle generation.
    if (g.vao && g.version == mesh->version() && g.generation == mesh->handleGeneration()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    const size_t n = mesh->vertices.size();
    std::vector<float> v(n * 12);
    float lo = 1e30f, hi = -1e30f;
    for (size_t i = 0; i < n; ++i) {
        float* o = &v[i * 12];
        const Vector3& p = mesh->vertices[i];
        Vector3 nn = i < mesh->normals.size() ? mesh->normals[i] : Vector3{0, 1, 0};
        Vector2 uv = i < mesh->uv.size() ? mesh->uv[i] : Vector2{};
        Color c = i < mesh->colors.size() ? mesh->colors[i] : Color::white();
        float vals[12] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::memcpy(o, vals, sizeof vals);
        lo = std::min(lo, p.y);
        hi = std::max(hi, p.y);
    }
    std::vector<uint32_t> idx;
    g.submeshes.clear();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        const auto& tris = mesh->GetTriangles(s);
        g.submeshes.push_back({static_cast<int>(idx.size()), static_cast<int>(tris.size())});
        for (int32_t t : tris) idx.push_back(static_cast<uint32_t>(t));
    }
    g.minY = n ? lo : 0;
    g.height = n && hi > lo ? hi - lo : 1;
    g.version = mesh->version();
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
    return &g;
}

void SceneRenderer::Impl::PushInstance(const Mesh* mesh, int submesh, const Matrix4x4& model, const SurfaceLook& look,
                                       bool castShadow) {
    GpuMesh* g = Upload(mesh);
    if (submesh >= static_cast<int>(g->submeshes.size())) return;
    Instance& inst = instances.emplace_back();
    inst.mesh = mesh;
    inst.submesh = submesh;
    inst.transparent = look.transparent;
    FillInstance(inst.data, model, look, *g, castShadow);
}

// Parts made in code: each part reads its own material (or the renderer's) and the tint.
void SceneRenderer::Impl::AddSubmitted(InstanceRenderer& r, const SurfaceLook& look, bool cast) {
    submitted.clear();
    r.SubmitInstances(submitted);
    for (const RenderInstance& part : submitted) {
        if (!part.mesh || part.mesh->vertices.empty()) continue;
        SurfaceLook l = part.material ? LookOf(part.material, r.sharedMaterials) : look;
        l.color = Color(l.color.r * part.tint.r, l.color.g * part.tint.g, l.color.b * part.tint.b,
                        l.color.a * part.tint.a);
        l.transparent = l.transparent || l.color.a < 0.999f;
        if (part.flags & kInstanceSilhouette) l.kind |= kSilhouette;
        bool castPart = cast && !(part.flags & kInstanceNoShadow) && !l.transparent && !(l.kind & kWater);
        PushInstance(part.mesh, part.submesh, part.model, l, castPart);
    }
}

void SceneRenderer::Impl::Gather(World& world, const Camera& cam) {
    instances.clear();
    sprites.clear();
    background = nullptr;
    RenderScene* rs = RenderScene::Find(world);
    if (!rs) return;
    for (Renderer* r : rs->renderers()) {
        if (!r->isActiveAndEnabled()) continue;
        const SceneObject& obj = r->sceneObject();
        if (!cam.cullingMask.Contains(obj.layer)) continue;
        if (auto* sr = dynamic_cast<const SpriteRenderer*>(r)) {
            if (sr->sprite.get()) sprites.push_back(sr);
            continue;
        }
        const Material* first = r->sharedMaterial();
        SurfaceLook look = LookOf(first, r->sharedMaterials);
        if (look.background) {
            background = first;
            continue;
        }
        if (obj.CompareTag("Water")) look.kind |= kWater;
        bool cast = r->shadowCastingMode != ShadowCastingMode::Off && !(look.kind & kWater) && !look.transparent;
        if (auto* ir = dynamic_cast<InstanceRenderer*>(r)) {
            AddSubmitted(*ir, look, r->shadowCastingMode != ShadowCastingMode::Off);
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
        int subs = std::max(1, mesh->subMeshCount());
        for (int s = 0; s < subs; ++s) {
            SurfaceLook l = look;
            if (s > 0 && s < static_cast<int>(r->sharedMaterials.size())) {
                l = LookOf(r->sharedMaterials[static_cast<size_t>(s)].get(), r->sharedMaterials);
                if (obj.CompareTag("Water")) l.kind |= kWater;
            }
            PushInstance(mesh, s, model, l, cast);
        }
    }
}

void SceneRenderer::Impl::BuildBatches() {
    std::sort(instances.begin(), instances.end(), [](const Instance& a, const Instance& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        // Water goes after the other opaque things: the depth test then skips what they hide.
        bool wa = static_cast<int>(a.data.flags[0]) & kWater, wb = static_cast<int>(b.data.flags[0]) & kWater;
        if (wa != wb) return wb;
        // Silhouetted instances batch apart so their second pass draws only them.
        bool sa = static_cast<int>(a.data.flags[0]) & kSilhouette, sb = static_cast<int>(b.data.flags[0]) & kSilhouette;
        if (sa != sb) return sb;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        return a.submesh < b.submesh;
    });
    upload.clear();
    ranges.clear();
    for (size_t i = 0; i < instances.size(); ++i) {
        upload.push_back(instances[i].data);
        if (i == 0 || instances[i].mesh != instances[i - 1].mesh || instances[i].submesh != instances[i - 1].submesh ||
            instances[i].transparent != instances[i - 1].transparent ||
            ((static_cast<int>(instances[i].data.flags[0]) ^ static_cast<int>(instances[i - 1].data.flags[0])) &
             (kWater | kSilhouette)))
            ranges.push_back({static_cast<int>(i), 0});
        ++ranges.back().second;
    }
    UploadDynamic(GL_ARRAY_BUFFER, instanceVbo, instanceCapacity, upload.data(),
                  static_cast<GLsizeiptr>(upload.size() * sizeof(InstanceData)));
    stats.meshInstances += static_cast<int>(instances.size());
}

void SceneRenderer::Impl::FindLight(World& world) {
    RenderScene* rs = RenderScene::Find(world);
    uint64_t version = rs ? rs->version() : 0;
    // Looked up again only when the set of renderers changed (a level came or went).
    if (!light.get() || version != lightSearchVersion) {
        light = world.Find("Directional Light");
        lightSearchVersion = version;
    }
    Vector3 d = light.get() ? light->transform().forward() : Quaternion::Euler(50, -30, 0) * Vector3::forward();
    lightDir = d.normalized();
    if (lightDir.sqrMagnitude() < 0.5f) lightDir = {0, -1, 0};
}

void SceneRenderer::Impl::ShadowPass(const Camera& cam) {
    EnsureShadowMap();
    // Fit the light's box around what is drawn, but never wider than the neighbourhood of the
    // camera's view, so a huge ground plane does not blur every shadow.
    Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (const Instance& inst : instances) {
        const float* m = inst.data.model;
        Vector3 c{m[12], m[13], m[14]};
        float ext = 0.5f * (Vector3{m[0], m[1], m[2]}.magnitude() + Vector3{m[4], m[5], m[6]}.magnitude() +
                            Vector3{m[8], m[9], m[10]}.magnitude());
        ext *= std::max(1.0f, meshes[inst.mesh].height);
        lo = Vector3::Min(lo, c - Vector3{ext, ext, ext});
        hi = Vector3::Max(hi, c + Vector3{ext, ext, ext});
    }
    Vector3 centre = (lo + hi) * 0.5f;
    float radius = (hi - lo).magnitude() * 0.5f;
    const float kMaxRadius = 45.0f;
    if (radius > kMaxRadius || instances.empty()) {
        Vector3 focus = cam.transform().position() + cam.transform().forward() * 18.0f;
        centre = focus;
        radius = kMaxRadius;
    }
    Vector3 f = lightDir;
    Vector3 up = std::fabs(f.y) > 0.95f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
    Vector3 r = Vector3::Cross(up, f).normalized();
    Vector3 u = Vector3::Cross(f, r);
    float inv = 1.0f / std::max(radius, 0.01f);
    // Rows: x = r, y = u, z = f, each scaled into [-1, 1] around the centre.
    Matrix4x4 m;
    Vector3 rows[3] = {r, u, f};
    for (int row = 0; row < 3; ++row) {
        m.m[0][row] = rows[row].x * inv;
        m.m[1][row] = rows[row].y * inv;
        m.m[2][row] = rows[row].z * inv;
        m.m[3][row] = -Vector3::Dot(rows[row], centre) * inv;
    }
    m.m[0][3] = m.m[1][3] = m.m[2][3] = 0;
    m.m[3][3] = 1;
    std::memcpy(lightViewProj, &m.m[0][0], sizeof lightViewProj);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(shadowLightViewProj, 1, GL_FALSE, lightViewProj);
    for (const auto& [first, count] : ranges) {
        const Instance& head = instances[static_cast<size_t>(first)];
        if (head.transparent) continue;
        GpuMesh& g = meshes[head.mesh];
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
        for (GLuint a = 0; a < 4; ++a)
            glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + a * 16));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + offsetof(InstanceData, flags)));
        auto [firstIndex, indexCount] = g.submeshes[static_cast<size_t>(head.submesh)];
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * 4), count);
        ++stats.drawCalls;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::Impl::DrawBatches(bool transparent, const Matrix4x4& viewProj, const Camera& cam, float time) {
    glUseProgram(litProgram);
    glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, &viewProj.m[0][0]);
    glUniformMatrix4fv(lit.lightViewProj, 1, GL_FALSE, lightViewProj);
    glUniform3f(lit.lightDir, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(lit.sunColor, 0.78f, 0.74f, 0.66f);
    glUniform3f(lit.skyColor, 0.62f, 0.68f, 0.78f);
    glUniform3f(lit.groundColor, 0.42f, 0.38f, 0.36f);
    Vector3 cp = cam.transform().position();
    glUniform3f(lit.cameraPos, cp.x, cp.y, cp.z);
    glUniform1f(lit.time, time);
    glUniform1i(lit.shadows, shadows ? 1 : 0);
    glUniform1f(lit.shadowTexel, 1.0f / static_cast<float>(shadowSize));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glActiveTexture(GL_TEXTURE0);
    for (const auto& [first, count] : ranges) {
        const Instance& head = instances[static_cast<size_t>(first)];
        if (head.transparent != transparent) continue;
        GpuMesh& g = meshes[head.mesh];
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
        for (GLuint a = 0; a < 9; ++a)
            glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + a * 16));
        auto [firstIndex, indexCount] = g.submeshes[static_cast<size_t>(head.submesh)];
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * 4), count);
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
}

void SceneRenderer::Impl::DrawSilhouettes(const Matrix4x4& viewProj, const Camera& cam) {
    bool any = false;
    for (const auto& range : ranges)
        if (static_cast<int>(instances[static_cast<size_t>(range.first)].data.flags[0]) & kSilhouette) any = true;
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
    for (const auto& [first, count] : ranges) {
        const Instance& head = instances[static_cast<size_t>(first)];
        if (!(static_cast<int>(head.data.flags[0]) & kSilhouette) || head.transparent) continue;
        GpuMesh& g = meshes[head.mesh];
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        const size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
        for (GLuint a = 0; a < 5; ++a)
            glVertexAttribPointer(4 + a, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  reinterpret_cast<void*>(base + a * 16));
        auto [firstIndex, indexCount] = g.submeshes[static_cast<size_t>(head.submesh)];
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * 4), count);
        ++stats.drawCalls;
    }
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void SceneRenderer::Impl::DrawBackground(const Camera& cam) {
    Color top, bottom;
    if (background) {
        top = background->GetColor("_TopColor");
        bottom = background->GetColor("_BottomColor");
    } else if (cam.clearFlags == CameraClearFlags::Skybox) {
        top = {0.36f, 0.62f, 0.9f, 1};
        bottom = {0.78f, 0.88f, 0.96f, 1};
    } else {
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glUseProgram(backgroundProgram);
    glUniform3f(bgTop, top.r, top.g, top.b);
    glUniform3f(bgBottom, bottom.r, bottom.g, bottom.b);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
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
    for (const auto& scene : world.scenes())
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
        if (c->sceneObject().tag == "MainCamera") return c;
    return cameras.empty() ? nullptr : cameras.front();
}

void SceneRenderer::Impl::DrawWorldLabels(World& world, int width, int height) {
    const Camera* cam = MainCameraOf(cameras);
    if (!cam) return;
    texts.clear();
    for (const auto& scene : world.scenes())
        scene->ForEachObject([&](SceneObject* o) {
            if (o->activeInHierarchy() && cam->cullingMask.Contains(o->layer)) o->GetComponents(texts);
        });
    labels.clear();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (const Text* t : texts) {
        if (!t->enabled() || t->text.empty() || t->color.a <= 0 || t->canvas()) continue;
        Vector3 s = cam->WorldToScreenPoint(t->transform().position(), w, h);
        if (s.z < cam->nearClipPlane) continue;  // behind the camera (or too close to read)
        float nearness = Mathf::Clamp(kLabelReferenceDistance / s.z, kLabelMinScale, kLabelMaxScale);
        detail::WorldLabel& l = labels.emplace_back();
        l.text = t;
        l.centre = {s.x, s.y};
        l.pixelSize = static_cast<float>(std::max(t->fontSize, 1)) * (h / kLabelReferenceHeight) * nearness;
        l.color = t->color;
    }
    if (labels.empty()) return;
    glViewport(0, 0, width, height);
    stats.drawCalls += ui.DrawLabels(labels, width, height);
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
void SceneRenderer::SetShadows(bool on) { impl_->shadows = on; }
void SceneRenderer::SetShadowMapSize(int size) { impl_->shadowSize = size >= 2048 ? 2048 : 1024; }

void SceneRenderer::Render(World& world, int width, int height) {
    Impl& d = *impl_;
    d.stats = {};
    if (!d.ready || width < 1 || height < 1) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(0.08f, 0.09f, 0.11f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    d.cameras.clear();
    if (RenderScene* rs = RenderScene::Find(world))
        for (Camera* c : rs->cameras())
            if (c->isActiveAndEnabled()) d.cameras.push_back(c);
    std::stable_sort(d.cameras.begin(), d.cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    if (!d.cameras.empty()) d.FindLight(world);
    const float time = static_cast<float>(world.time().unscaledTime);

    for (size_t ci = 0; ci < d.cameras.size(); ++ci) {
        Camera& cam = *d.cameras[ci];
        cam.SetTargetSize(width, height);
        d.Gather(world, cam);
        d.BuildBatches();
        if (d.shadows && ci == 0) d.ShadowPass(cam);

        const Rect& vr = cam.rect;
        int vx = static_cast<int>(vr.x * width), vy = static_cast<int>(vr.y * height);
        int vw = std::max(1, static_cast<int>(vr.width * width)), vh = std::max(1, static_cast<int>(vr.height * height));
        glViewport(vx, vy, vw, vh);
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx, vy, vw, vh);
        switch (cam.clearFlags) {
            case CameraClearFlags::SolidColor:
            case CameraClearFlags::Skybox:
                glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                d.DrawBackground(cam);
                break;
            case CameraClearFlags::Depth:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClearFlags::Nothing:
                break;
        }
        glDisable(GL_SCISSOR_TEST);
        Matrix4x4 viewProj = cam.ViewProjection(static_cast<float>(width), static_cast<float>(height));
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        d.DrawBatches(false, viewProj, cam, time);
        d.DrawSprites(viewProj);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        d.DrawBatches(true, viewProj, cam, time);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        d.DrawSilhouettes(viewProj, cam);
        d.DrawParticles(world, cam, viewProj);
    }

    d.DrawWorldLabels(world, width, height);
    glViewport(0, 0, width, height);
    if (auto* events = world.FindSystem<EventSystem>()) {
        if (events->screenWidth() != width || events->screenHeight() != height) events->SetResolution(width, height);
        const auto& items = events->BuildDrawList();
        d.stats.drawCalls += d.ui.Draw(items, width, height, d.textures);
        d.stats.uiQuads = d.ui.quadCount();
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
