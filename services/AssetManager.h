#pragma once
// Authored assets fetched by name: sprites, templates, materials and textures. Initialize turns
// the four authored lists into lookup tables; a name authored twice in one list keeps its first
// entry (and says so in the log).

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "framework/managers/ManagedService.h"

namespace Tandrix::Managers {

template <class T>
struct DictionaryData {
    std::string key;
    engine::Ref<T> value;

    void Dispose() {}
    void Reflect(engine::FieldVisitor& v) {
        v.Field("key", key);
        v.Field("value", value);
    }
};

class AssetManager : public engine::Asset, public ManagedService {
public:
    std::vector<DictionaryData<engine::Sprite>> spriteData;
    std::vector<DictionaryData<engine::SceneObject>> prefabData;
    std::vector<DictionaryData<engine::Material>> materialData;
    std::vector<DictionaryData<engine::Texture2D>> textureData;

    std::unordered_map<std::string, engine::Ref<engine::Sprite>> sprites;
    std::unordered_map<std::string, engine::Ref<engine::SceneObject>> gameObjects;
    std::unordered_map<std::string, engine::Ref<engine::Material>> materials;
    std::unordered_map<std::string, engine::Ref<engine::Texture2D>> textures;

    void Reflect(engine::FieldVisitor& v) override;

    // Builds the four maps (again, from the lists as they are now).
    void Initialize() override;

    // The asset under that name, or nullptr when the name is absent.
    engine::Sprite* GetSprite(const std::string& key) const;
    engine::SceneObject* GetPrefab(const std::string& key) const;
    engine::Material* GetMaterial(const std::string& key) const;
    engine::Texture2D* GetTexture2D(const std::string& key) const;
};

}  // namespace Tandrix::Managers
