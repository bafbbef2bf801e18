/*
 * Turns authored lists of named assets into hash maps and answers name lookups from them.
 * Initialize has to run before the getters find anything, and again after a list changes, because
 * the getters read the maps and not the lists. The four asset kinds share one build and one lookup
 * template.
 */
#include "services/AssetManager.h"

#include "engine/core/Log.h"

namespace Tandrix::Managers {

// The maps are left out: Initialize derives them from these lists.
void AssetManager::Reflect(engine::FieldVisitor& v) {
    v.Field("spriteData", spriteData);
    v.Field("prefabData", prefabData);
    v.Field("materialData", materialData);
    v.Field("textureData", textureData);
}

namespace {

template <class T>
void Build(const AssetManager& self, const char* list, const std::vector<DictionaryData<T>>& data,
           std::unordered_map<std::string, engine::Ref<T>>& map) {
    // Drops names of an earlier build that the list no longer has.
    map.clear();
    map.reserve(data.size());
    // emplace leaves an existing key alone: with the keys a, b, a, entry 2 is logged and entry 0
    // stays.
    for (size_t i = 0; i < data.size(); ++i) {
        // The start-up goes on past an authoring slip: the first entry of a name wins.
        if (!map.emplace(data[i].key, data[i].value).second)
            engine::Log("AssetManager " + self.name + ": " + list + " entry " + std::to_string(i) +
                        " repeats the name \"" + data[i].key + "\"; the first entry is kept");
    }
}

template <class T>
T* Lookup(const std::unordered_map<std::string, engine::Ref<T>>& map, const std::string& key) {
    auto it = map.find(key);
    // A known name whose reference is empty also gives nullptr.
    return it == map.end() ? nullptr : it->second.get();
}

}  // namespace

void AssetManager::Initialize() {
    Build(*this, "spriteData", spriteData, sprites);
    Build(*this, "prefabData", prefabData, gameObjects);
    Build(*this, "materialData", materialData, materials);
    Build(*this, "textureData", textureData, textures);
}

engine::Sprite* AssetManager::GetSprite(const std::string& key) const {
    return Lookup(sprites, key);
}
engine::SceneObject* AssetManager::GetPrefab(const std::string& key) const {
    return Lookup(gameObjects, key);
}
engine::Material* AssetManager::GetMaterial(const std::string& key) const {
    return Lookup(materials, key);
}
engine::Texture2D* AssetManager::GetTexture2D(const std::string& key) const {
    return Lookup(textures, key);
}

}  // namespace Tandrix::Managers
