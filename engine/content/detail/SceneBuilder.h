#pragma once
// Builds the objects of one scene or template file under a hidden holder: first every object and
// component (so that references can point anywhere in the file), then every field.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/content/detail/HierarchyCopier.h"
#include "engine/content/detail/Json.h"

namespace engine::detail {

class SceneBuilder final : public RefResolver {
public:
    // Deeper "children" nesting is a content error: no authored level comes near it, and the
    // recursive walks over a hierarchy (building, copying, transforms) must stay within the stack.
    static constexpr int kMaxNesting = 256;

    SceneBuilder(AssetDatabase& db, std::string file) : db_(db), ctx_{std::move(file), ""} {}

    // {"objects": [...]}
    void BuildScene(const Json& doc, Transform& holder, std::vector<SceneObject*>& roots);
    // {"root": {...}}
    SceneObject* BuildTemplate(const Json& doc, Transform& holder);
    std::unordered_map<std::string, Object*>& ids() { return ids_; }

    Object* FindLocal(const std::string& id) override;
    Object* LoadAsset(const std::string& path) override;
    Object* LoadTemplate(const std::string& path) override;

private:
    struct Pending {
        Object* target;
        const Json* fields;
        std::string objectPath;
        std::string prefix;
        const std::vector<std::string>* reserved;
    };
    // depth counts from 1 for a file's top objects; the object's path is path_ while it is built.
    SceneObject* BuildObject(const Json& j, Transform& parent, const std::string& where, int depth);
    SceneObject* BuildInstance(const Json& j, Transform& parent, const std::string& path);
    void AddComponents(const Json& list, SceneObject& o, const std::string& path);
    // Name, tag, layer, active and placement; false when the key is none of these.
    bool ApplyCommon(const std::string& key, const Json& v, SceneObject& o, const std::string& path, const std::string& fieldPrefix);
    void ApplyOverrides(const Json& overrides, SceneObject& root, const AssetDatabase::TemplateRecord& tmpl, const std::string& path,
                        bool& rootActive);
    void ReadEnabled(const Json& c, Component& comp, const std::string& path, const std::string& field);
    void AddId(const Json& id, Object* o, const std::string& path, const std::string& field);
    void ReadPending();
    [[noreturn]] void Fail(const std::string& path, const std::string& field, const std::string& problem) const;

    AssetDatabase& db_;
    ReadContext ctx_;
    std::unordered_map<std::string, Object*> ids_;
    std::vector<Pending> pending_;
    std::string path_;  // of the object being built
    HierarchyCopier copier_;
};

}  // namespace engine::detail
