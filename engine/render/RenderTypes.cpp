/*
 * Ties the render enums and classes to the text names under which content refers to them.
 * RegisterRenderTypes goes through the enums value by value, then through the asset and component
 * classes. Each string is written out separately from its C++ identifier, so renaming an
 * enumerator in code leaves the content name as it was, while changing a string cuts off content
 * that still uses the old one.
 */
#include "engine/render/RenderTypes.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace engine {

void RegisterRenderTypes() {
    // The pairs are listed by hand, so a value added to one of these enums gets a name only once
    // its own pair is added here.
    RegisterEnum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                        {"SolidColor", CameraClearFlags::SolidColor},
                                                        {"Depth", CameraClearFlags::Depth},
                                                        {"Nothing", CameraClearFlags::Nothing}});
    RegisterEnum<DepthTextureMode>("DepthTextureMode", {{"None", DepthTextureMode::None},
                                                        {"Depth", DepthTextureMode::Depth},
                                                        {"DepthNormals", DepthTextureMode::DepthNormals}});
    // None has a name too, as it is the default of MeshFilter::primitive; a filter with None and
    // no shared mesh has no mesh at all.
    RegisterEnum<PrimitiveType>("PrimitiveType", {{"None", PrimitiveType::None},
                                                  {"Cube", PrimitiveType::Cube},
                                                  {"Sphere", PrimitiveType::Sphere},
                                                  {"Capsule", PrimitiveType::Capsule},
                                                  {"Cylinder", PrimitiveType::Cylinder},
                                                  {"Plane", PrimitiveType::Plane},
                                                  {"Quad", PrimitiveType::Quad}});
    RegisterEnum<ShadowCastingMode>("ShadowCastingMode", {{"Off", ShadowCastingMode::Off},
                                                          {"On", ShadowCastingMode::On},
                                                          {"TwoSided", ShadowCastingMode::TwoSided},
                                                          {"ShadowsOnly", ShadowCastingMode::ShadowsOnly}});
    // Texture2D::Reflect visits fields of this enum and of TextureWrapMode.
    RegisterEnum<FilterMode>("FilterMode", {{"Point", FilterMode::Point},
                                            {"Bilinear", FilterMode::Bilinear},
                                            {"Trilinear", FilterMode::Trilinear}});
    RegisterEnum<TextureWrapMode>("TextureWrapMode", {{"Repeat", TextureWrapMode::Repeat},
                                                      {"Clamp", TextureWrapMode::Clamp},
                                                      {"Mirror", TextureWrapMode::Mirror}});
    RegisterEnum<LightType>("LightType", {{"Directional", LightType::Directional}});
    RegisterType<Camera>("Camera");
    RegisterType<Light>("Light");
    RegisterType<Shader>("Shader");
    RegisterType<Mesh>("Mesh");
    RegisterType<Material>("Material");
    RegisterType<Texture2D>("Texture2D");
    RegisterType<Sprite>("Sprite");
    RegisterType<MeshFilter>("MeshFilter");
    // Renderer is abstract, because bounds() is pure virtual, so its concrete subclasses are
    // registered instead.
    RegisterType<MeshRenderer>("MeshRenderer");
    RegisterType<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    RegisterType<SpriteRenderer>("SpriteRenderer");
}

}  // namespace engine
