#pragma once
// Data assets and templates loaded from content files, one instance per path for the run of a
// World. Templates are kept as originals in a hidden set of objects that no scene lists (so that
// finding by type never sees them and their behaviours never wake); Instantiate copies them.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/content/ContentError.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

namespace engine {

class AssetDatabase final : public Subsystem {
public:
    explicit AssetDatabase(World& world);
    ~AssetDatabase() override;

    // The current World's database.
    static AssetDatabase& Get();

    // The data asset at a content path, loaded on first use; throws ContentError for a broken
    // file or when the asset is not a T.
    template <class T>
    T* Load(const std::string& path) {
        Asset* a = LoadAsset(path);
        if (T* t = dynamic_cast<T*>(a)) return t;
        const std::string& want = TypeInfoOf<T>().name;
        throw ContentError(a->path, "", "type", "the asset is a " + a->TypeName() + ", not a " + (want.empty() ? DemangledName(typeid(T)) : want));
    }
    Asset* LoadAsset(const std::string& path);

    // The original of a template (inactive, in no scene); copy it with Instantiate.
    SceneObject* LoadTemplate(const std::string& path);
    // The template path of a template original, or nullptr.
    const std::string* TemplatePathOf(const Object* original) const;

    bool IsLoaded(const std::string& path) const;

    // ---- for the content layer -----------------------------------------------------------------
    struct TemplateRecord {
        std::string path;
        SceneObject* holder = nullptr;
        SceneObject* root = nullptr;
        std::unordered_map<std::string, Object*> ids;  // the file's local ids, on the original
    };
    const TemplateRecord& LoadTemplateRecord(const std::string& path);
    // Builds a scene file into new root objects of `target`. Their behaviours wake when the
    // caller's awake batch closes. Throws ContentError before anything reaches `target`.
    void BuildSceneInto(const std::string& path, Scene& target);

private:
    SceneObject* MakeHolder(const std::string& label);

    World& world_;
    std::unique_ptr<Scene> hidden_;
    std::map<std::string, std::unique_ptr<Asset>> assets_;
    std::map<std::string, TemplateRecord> templates_;
    std::set<std::string> loadingTemplates_;
};

}  // namespace engine
