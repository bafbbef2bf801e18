/*
 * Resolves shader names to descriptions, from code through Register or from content files on first
 * request through Find. Both write one cache by name, so a registered description is returned
 * without touching content. A null result means the surface is drawn as plain lit.
 */
#include "engine/render/gl/ShaderLibrary.h"

#include "engine/content/AssetDatabase.h"
#include "engine/content/Content.h"
#include "engine/core/Log.h"

namespace engine::gl {

const Shader* ShaderLibrary::Find(const std::string& name) {
    // These names return before the cache is read, so a description registered under either is not
    // returned here.
    if (name.empty() || name == "Standard") return nullptr;
    if (auto it = found_.find(name); it != found_.end()) return it->second;
    const Shader* shader = nullptr;
    const std::string path = PathOf(name);
    try {
        if (Content::Exists(path))
            shader = AssetDatabase::Get().Load<Shader>(path);
        else
            Log("render: shader '" + name + "' has no description (" + path +
                "); drawn as a plain lit surface");
    } catch (const ContentError& e) {
        LogError(std::string("render: shader '") + name + "' is drawn plain: " + e.what());
    }
    // Null is stored too, so a missing or failing description is logged once rather than on every
    // lookup.
    found_[name] = shader;
    return shader;
}

void ShaderLibrary::Register(const std::string& name, const Shader& description) {
    auto& slot = registered_[name];
    // Replacing the slot frees the name's previous description, ending pointers Find returned for
    // it.
    slot = std::make_unique<Shader>();
    slot->lit = description.lit;
    slot->ripple = description.ripple;
    slot->castsShadows = description.castsShadows;
    slot->fillProperty = description.fillProperty;
    slot->lowAmountProperty = description.lowAmountProperty;
    slot->highAmountProperty = description.highAmountProperty;
    slot->lowColorProperty = description.lowColorProperty;
    slot->highColorProperty = description.highColorProperty;
    slot->dimProperty = description.dimProperty;
    slot->gradientTopProperty = description.gradientTopProperty;
    slot->gradientBottomProperty = description.gradientBottomProperty;
    // Overwrites even a cached null.
    found_[name] = slot.get();
}

}  // namespace engine::gl
