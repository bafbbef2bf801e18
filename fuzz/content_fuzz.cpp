// The content loader with every game type registered. The first byte chooses what the rest is: a
// scene, a template (loaded, then copied) or a data asset. It sits in a copy of the shipped
// content, so its references reach real assets and templates. Any text loads or stops with one
// ContentError; nothing crashes.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "app/Registration.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Content.h"
#include "engine/content/ContentError.h"
#include "engine/content/Instantiate.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Profile.h"

namespace {
std::string g_root;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    namespace fs = std::filesystem;
    engine::SetConsoleLogging(false);
    app::RegisterAllTypes();
    std::string scratch = fuzz::ScratchFolder("content");
    g_root = scratch + "/content";
    fs::copy(BRICK_SOURCE_DIR "/content", g_root, fs::copy_options::recursive);
    fs::create_directories(g_root + "/fuzz");
    engine::Content::SetRoot(g_root);
    engine::Profile::SetFolder(scratch + "/profile");  // nothing may touch the player's own
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const kFiles[] = {"fuzz/Input.scene.json", "fuzz/Input.template.json", "fuzz/Input.asset.json"};
    const int kind = data[0] % 3;
    fuzz::WriteFile(g_root + "/" + kFiles[kind], data + 1, size - 1);
    engine::World world;
    try {
        switch (kind) {
            case 0:
                engine::SceneManager::Get().LoadSceneNow(kFiles[0], engine::LoadSceneMode::Additive);
                break;
            case 1:
                engine::Instantiate(*engine::AssetDatabase::Get().LoadTemplate(kFiles[1]));
                break;
            default:
                engine::AssetDatabase::Get().LoadAsset(kFiles[2]);
                break;
        }
    } catch (const engine::ContentError&) {
    }
    return 0;
}
