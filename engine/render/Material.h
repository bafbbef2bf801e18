#pragma once
// Materials: a shader name plus named float / colour / vector / texture properties. A material is
// a shared data asset; renderers hand out their own copy on first ask (see Renderer).
//
// Reading a property the material does not have gives 0 / clear / zero / none, as shaders see
// unset uniforms; HasProperty tells the two apart.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Texture.h"

namespace engine {

class Material : public Asset {
public:
    struct FloatProperty {
        std::string name;
        float value = 0;
        void Reflect(FieldVisitor& v);
    };
    struct ColorProperty {
        std::string name;
        Color value;
        void Reflect(FieldVisitor& v);
    };
    struct VectorProperty {
        std::string name;
        Vector4 value;
        void Reflect(FieldVisitor& v);
    };
    struct TextureProperty {
        std::string name;
        Ref<Texture2D> value;
        Vector2 scale{1, 1}, offset;
        void Reflect(FieldVisitor& v);
    };

    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

    std::string shader = "Standard";
    int renderQueue = 2000;  // 2000 opaque, 2450 alpha-tested, 3000 transparent
    bool enableInstancing = false;

    void Reflect(FieldVisitor& v) override;

    bool HasProperty(std::string_view name) const;

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
    void SetColor(std::string_view name, Color value);
    Color GetColor(std::string_view name) const;
    void SetVector(std::string_view name, Vector4 value);
    Vector4 GetVector(std::string_view name) const;
    void SetTexture(std::string_view name, Texture2D* texture);
    Texture2D* GetTexture(std::string_view name) const;
    void SetTextureScale(std::string_view name, Vector2 s);
    void SetTextureOffset(std::string_view name, Vector2 o);

    // The main colour: "_BaseColor", or "_Color" on materials that only have that.
    Color color() const;
    void SetColor(Color c);
    // The main texture: "_BaseMap", or "_MainTex" on materials that only have that.
    Texture2D* mainTexture() const;
    void SetMainTexture(Texture2D* t);

    // Takes shader, queue and every property of other (the name stays).
    void CopyFrom(const Material& other);
    void CopyPropertiesFrom(const Material& other) { CopyFrom(other); }

    const std::vector<FloatProperty>& floats() const { return floats_; }
    const std::vector<ColorProperty>& colors() const { return colors_; }
    const std::vector<VectorProperty>& vectors() const { return vectors_; }
    const std::vector<TextureProperty>& textures() const { return textures_; }

    // Grows on every change; batches and uniform caches compare it.
    uint64_t version() const { return version_; }
    // The material this one was copied from by a renderer, or nullptr.
    const Material* original() const { return original_.get(); }
    void SetOriginal(const Material* m) { original_ = m; }

private:
    template <class P>
    static P* FindIn(std::vector<P>& list, std::string_view name);
    template <class P>
    static const P* FindIn(const std::vector<P>& list, std::string_view name);

    std::vector<FloatProperty> floats_;
    std::vector<ColorProperty> colors_;
    std::vector<VectorProperty> vectors_;
    std::vector<TextureProperty> textures_;
    uint64_t version_ = 1;
    Ref<Material> original_;
};

}  // namespace engine
