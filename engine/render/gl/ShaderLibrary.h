#pragma once
// The shader descriptions (engine::Shader) of one World, for the back end: from content on first
// ask ("shaders/<name>.asset.json"), or registered in code.

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"
#include "engine/render/Shader.h"

namespace engine::gl {

// The shader descriptions of one World: from content on first ask, or registered in code.
class ShaderLibrary final : public Subsystem {
public:
    explicit ShaderLibrary(World&) {}
    static ShaderLibrary& Get(World& w) { return GetSystem<ShaderLibrary>(w); }

    // The description of a shader name; nullptr for "Standard", "" and names without one (a
    // missing or broken description is logged once, naming the file, and the surface is drawn
    // plain).
    const Shader* Find(const std::string& name);
    // Describes a shader in code (tests, generated scenes); replaces any earlier description.
    void Register(const std::string& name, const Shader& description);

    static std::string PathOf(const std::string& name) { return "shaders/" + name + ".asset.json"; }

private:
    std::unordered_map<std::string, const Shader*> found_;
    std::unordered_map<std::string, std::unique_ptr<Shader>> registered_;
};

}  // namespace engine::gl
