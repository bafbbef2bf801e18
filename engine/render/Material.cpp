/*
 * Stores a material's properties in four lists, one per value type, each searched by name. Setters
 * change an entry or append a new one and then raise version_, which is how batches and uniform
 * caches learn of a change; getters fall back to a default when the name is absent. The main
 * colour and main texture calls sit on top of these lists and choose between two property names.
 */
#include "engine/render/Material.h"

namespace engine {

void Material::FloatProperty::Reflect(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("value", value);
}
void Material::ColorProperty::Reflect(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("value", value);
}
void Material::VectorProperty::Reflect(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("value", value);
}
void Material::TextureProperty::Reflect(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("value", value);
    v.Field("scale", scale);
    v.Field("offset", offset);
}

void Material::Reflect(FieldVisitor& v) {
    v.Field("shader", shader);
    v.Field("renderQueue", renderQueue);
    v.Field("enableInstancing", enableInstancing);
    v.Field("floats", floats_);
    v.Field("colors", colors_);
    v.Field("vectors", vectors_);
    v.Field("textures", textures_);
    ++version_;  // a load may have changed anything
}

// Materials carry a handful of properties, so a linear scan beats any map here.
template <class P>
P* Material::FindIn(std::vector<P>& list, std::string_view name) {
    // The result points into the vector, so it must not be kept across a call that may append to
    // the same list.
    for (auto& p : list)
        if (p.name == name) return &p;
    return nullptr;
}
template <class P>
const P* Material::FindIn(const std::vector<P>& list, std::string_view name) {
    for (auto& p : list)
        if (p.name == name) return &p;
    return nullptr;
}

// The lists are independent, so one name may exist in several of them with different types.
bool Material::HasProperty(std::string_view name) const {
    return FindIn(floats_, name) || FindIn(colors_, name) || FindIn(vectors_, name) ||
           FindIn(textures_, name);
}

void Material::SetFloat(std::string_view name, float value) {
    if (auto* p = FindIn(floats_, name)) {
        // Setting the same value again leaves version_ alone, so caches built from it stay valid.
        // Adding a property counts as a change even when its value equals the getter's default.
        if (p->value == value) return;
        p->value = value;
    } else {
        floats_.push_back({std::string(name), value});
    }
    ++version_;
}
float Material::GetFloat(std::string_view name) const {
    auto* p = FindIn(floats_, name);
    return p ? p->value : 0.0f;
}

void Material::SetColor(std::string_view name, Color value) {
    if (auto* p = FindIn(colors_, name)) {
        if (p->value == value) return;
        p->value = value;
    } else {
        colors_.push_back({std::string(name), value});
    }
    ++version_;
}
Color Material::GetColor(std::string_view name) const {
    auto* p = FindIn(colors_, name);
    return p ? p->value : Color::clear();
}

void Material::SetVector(std::string_view name, Vector4 value) {
    if (auto* p = FindIn(vectors_, name)) {
        if (p->value == value) return;
        p->value = value;
    } else {
        vectors_.push_back({std::string(name), value});
    }
    ++version_;
}
Vector4 Material::GetVector(std::string_view name) const {
    auto* p = FindIn(vectors_, name);
    return p ? p->value : Vector4{};
}

void Material::SetTexture(std::string_view name, Texture2D* texture) {
    if (auto* p = FindIn(textures_, name)) {
        // Only the texture is replaced; the entry's scale and offset survive. Unlike the value
        // setters, this raises version_ even for the same texture.
        p->value = texture;
    } else {
        TextureProperty t;
        t.name = std::string(name);
        t.value = texture;
        textures_.push_back(std::move(t));
    }
    ++version_;
}
Texture2D* Material::GetTexture(std::string_view name) const {
    auto* p = FindIn(textures_, name);
    return p ? p->value.get() : nullptr;
}
void Material::SetTextureScale(std::string_view name, Vector2 s) {
    // A scale needs an entry to live in, so a missing one is created with no texture. The lookup
    // is then repeated because the append may have moved the list.
    if (!FindIn(textures_, name)) SetTexture(name, nullptr);
    FindIn(textures_, name)->scale = s;
    ++version_;
}
void Material::SetTextureOffset(std::string_view name, Vector2 o) {
    if (!FindIn(textures_, name)) SetTexture(name, nullptr);
    FindIn(textures_, name)->offset = o;
    ++version_;
}

// A material with neither name counts as white, whereas GetColor gives clear for a missing name.
Color Material::color() const {
    if (auto* p = FindIn(colors_, "_BaseColor")) return p->value;
    if (auto* p = FindIn(colors_, "_Color")) return p->value;
    return Color::white();
}
void Material::SetColor(Color c) {
    // Writes to the entry that color() reads: "_Color" only when it is the sole one present. With
    // both or neither, "_BaseColor" is set, and created if needed.
    if (!FindIn(colors_, "_BaseColor") && FindIn(colors_, "_Color"))
        SetColor("_Color", c);
    else
        SetColor("_BaseColor", c);
}
Texture2D* Material::mainTexture() const {
    if (auto* p = FindIn(textures_, "_BaseMap")) return p->value.get();
    if (auto* p = FindIn(textures_, "_MainTex")) return p->value.get();
    return nullptr;
}
void Material::SetMainTexture(Texture2D* t) {
    // Same choice as in SetColor, so mainTexture() returns what was set here.
    if (!FindIn(textures_, "_BaseMap") && FindIn(textures_, "_MainTex"))
        SetTexture("_MainTex", t);
    else
        SetTexture("_BaseMap", t);
}

void Material::CopyFrom(const Material& other) {
    // Copying onto itself changes nothing, so version_ stays as it is.
    if (&other == this) return;
    shader = other.shader;
    renderQueue = other.renderQueue;
    enableInstancing = other.enableInstancing;
    floats_ = other.floats_;
    colors_ = other.colors_;
    vectors_ = other.vectors_;
    textures_ = other.textures_;
    // The version is raised, not copied: taking over the other's number could repeat one that a
    // cache has already seen for this material. original_ is left alone too.
    ++version_;
}

}  // namespace engine
