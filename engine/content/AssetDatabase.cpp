/*
 * Turns content files into live objects and caches data assets and template originals by
 * normalized path, so a repeated load returns the same object. An asset enters its map before its
 * fields are read and is removed on failure; a template enters only once it is completely built.
 * References found while reading an asset come back into the database through AssetRefs, so one
 * load can start others. Scenes are not cached: each build parses the file, assembles it under a
 * temporary holder and copies the roots into the target scene.
 */
#include "engine/content/AssetDatabase.h"

#include "engine/content/Content.h"
#include "engine/content/detail/HierarchyCopier.h"
#include "engine/content/detail/Json.h"
#include "engine/content/detail/SceneBuilder.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Asset files have no local ids; their references go to other assets and templates.
class AssetRefs final : public detail::RefResolver {
public:
    explicit AssetRefs(AssetDatabase& db) : db_(db) {}
    Object* FindLocal(const std::string&) override { return nullptr; }
    Object* LoadAsset(const std::string& path) override { return db_.LoadAsset(Checked(path)); }
    Object* LoadTemplate(const std::string& path) override { return db_.LoadTemplate(Checked(path)); }

private:
    // Tests the path and the file's existence before any load starts, so a missing target is
    // reported as a dangling reference and not as a failed read.
    static std::string Checked(const std::string& path) {
        std::string norm;
        try {
            norm = Content::NormalizePath(path);
        } catch (const ContentError& e) {
            // Keeps only the problem text, because the file named in the caught error is the bad
            // reference itself, not the file that contains it.
            throw ContentError("", "", "", e.problem());
        }
        if (!Content::Exists(norm)) throw ContentError("", "", "", "dangling reference: no file \"" + norm + "\" under the content root");
        return norm;
    }
    AssetDatabase& db_;
};

// Closes the batch on every way out of a scope. In the loaders below it sits inside the try block,
// so on an exception the batch has ended before the handler destroys the holder.
struct AwakeBatch {
    World& w;
    explicit AwakeBatch(World& world) : w(world) { w.BeginAwakeBatch(); }
    ~AwakeBatch() { w.EndAwakeBatch(); }
};
}  // namespace

AssetDatabase::AssetDatabase(World& world) : world_(world), hidden_(std::make_unique<Scene>(world, "(templates)", "")) {}

AssetDatabase::~AssetDatabase() {
    // The originals are never awake, so this runs no behaviour callbacks.
    world_.UnloadSceneImmediate(*hidden_);
}

AssetDatabase& AssetDatabase::Get() { return World::Get().GetSystem<AssetDatabase>(); }

// Throws ContentError for a malformed path instead of returning false. An asset whose fields are
// still being read already counts as loaded; a template under construction does not.
bool AssetDatabase::IsLoaded(const std::string& path) const {
    std::string norm = Content::NormalizePath(path);
    return assets_.count(norm) || templates_.count(norm);
}

Asset* AssetDatabase::LoadAsset(const std::string& path) {
    std::string norm = Content::NormalizePath(path);
    // During a ring of references this can return an asset whose fields are not all filled yet: A
    // refers to B, and B gets A's pointer while A is still being read.
    if (auto it = assets_.find(norm); it != assets_.end()) return it->second.get();
    detail::Json doc = detail::ParseJson(norm, Content::ReadText(norm));
    if (!doc.is_object()) throw ContentError(norm, "", "", "expected a data asset object {\"type\": ..., fields}, got " + detail::JsonTypeName(doc));
    auto t = doc.find("type");
    if (t == doc.end() || !t->is_string()) throw ContentError(norm, "", "type", "a data asset needs its registered type name");
    const TypeInfo* info = TypeRegistry::Instance().Find(t->get<std::string>());
    if (!info) throw ContentError(norm, "", "type", "unknown type \"" + t->get<std::string>() + "\"");
    if (!info->isAsset || !info->create) throw ContentError(norm, "", "type", "\"" + info->name + "\" is not a data asset type");
    std::unique_ptr<Asset> asset = info->create();
    asset->path = norm;
    asset->name = Content::SceneNameFromPath(norm);
    Asset* raw = asset.get();
    // In the cache before its fields are read, so that assets may refer to each other in a ring.
    assets_[norm] = std::move(asset);
    try {
        AssetRefs refs(*this);
        detail::ReadContext ctx{norm, ""};
        detail::JsonReader reader(ctx, &refs, "", {"type"});
        reader.Read(doc, *raw);
        try {
            raw->CheckLoaded();
        } catch (const ContentError& e) {
            // An error that already names a file passes unchanged; one without a file gets this
            // asset's path.
            if (!e.file().empty()) throw;
            throw ContentError(norm, e.objectPath(), e.field(), e.problem());
        }
    } catch (...) {
        // The map owns the asset, so this also destroys it, and the next request parses the file
        // again instead of finding a half-read entry.
        assets_.erase(norm);
        throw;
    }
    return raw;
}

SceneObject* AssetDatabase::MakeHolder(const std::string& label) {
    SceneObject* h = world_.CreateObject(label, hidden_.get());
    h->SetActive(false);
    return h;
}

const AssetDatabase::TemplateRecord& AssetDatabase::LoadTemplateRecord(const std::string& path) {
    std::string norm = Content::NormalizePath(path);
    if (auto it = templates_.find(norm); it != templates_.end()) return it->second;
    // Templates are cached only when finished, so meeting a path that is still loading means a
    // cycle, such as A holding an instance of B and B one of A.
    if (loadingTemplates_.count(norm)) throw ContentError(norm, "", "template", "the template contains an instance of itself");
    detail::Json doc = detail::ParseJson(norm, Content::ReadText(norm));
    // Inserted after parsing, so a syntax error leaves nothing to undo; from here on the catch
    // block must remove the mark and the holder.
    loadingTemplates_.insert(norm);
    SceneObject* holder = MakeHolder("template " + norm);
    TemplateRecord rec;
    try {
        AwakeBatch batch(world_);
        detail::SceneBuilder builder(*this, norm);
        rec.root = builder.BuildTemplate(doc, holder->transform());
        rec.ids = std::move(builder.ids());
    } catch (...) {
        loadingTemplates_.erase(norm);
        world_.DestroyImmediate(holder);
        throw;
    }
    loadingTemplates_.erase(norm);
    rec.path = norm;
    rec.holder = holder;
    // References to map elements stay valid when other entries are added, so callers can keep this
    // one across later template loads.
    return templates_.emplace(norm, std::move(rec)).first->second;
}

SceneObject* AssetDatabase::LoadTemplate(const std::string& path) { return LoadTemplateRecord(path).root; }

// Compares with template roots only: a child of an original, or a copy of one, gives nullptr.
const std::string* AssetDatabase::TemplatePathOf(const Object* original) const {
    for (auto& [p, rec] : templates_)
        if (rec.root == original) return &rec.path;
    return nullptr;
}

void AssetDatabase::BuildSceneInto(const std::string& path, Scene& target) {
    std::string norm = Content::NormalizePath(path);
    detail::Json doc = detail::ParseJson(norm, Content::ReadText(norm));
    SceneObject* holder = MakeHolder("scene " + norm);
    try {
        AwakeBatch batch(world_);
        std::vector<SceneObject*> built;
        {
            detail::SceneBuilder builder(*this, norm);
            builder.BuildScene(doc, holder->transform(), built);
        }
        std::vector<const SceneObject*> roots(built.begin(), built.end());
        std::vector<SceneObject*> copies;
        detail::HierarchyCopier copier;
        copier.Copy(roots, &target, nullptr, copies);
    } catch (...) {
        world_.DestroyImmediate(holder);
        throw;
    }
    // The target now has its own copies, so the originals go with their holder.
    world_.DestroyImmediate(holder);
}

}  // namespace engine
