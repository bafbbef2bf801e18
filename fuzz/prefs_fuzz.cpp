// The stored-settings file reader: any bytes load without a crash (damage falls back to empty),
// and whatever loaded saves and reloads to exactly the same state.
#include <filesystem>

#include "FuzzSupport.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

namespace {

std::string g_folder;

// Durability is not under test here: syncing every input would only slow the search down.
const engine::PrefsFileCalls kNoSync = [] {
    engine::PrefsFileCalls c = engine::PrefsFileCalls::System();
    c.fsync = [](int) { return 0; };
    return c;
}();

// Saves what the store holds even when nothing changed.
std::string SaveAll(engine::PrefsStore& s) {
    s.SetInt("\x01touch", 0);
    s.DeleteKey("\x01touch");
    if (!s.Save()) fuzz::Broken("the save failed");
    return fuzz::ReadFile(s.filePath());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::SetConsoleLogging(false);
    engine::PrefsFileCalls::Use(&kNoSync);
    g_folder = fuzz::ScratchFolder("prefs");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(g_folder)) std::filesystem::remove(e.path(), ec);
    fuzz::WriteFile(g_folder + "/prefs.json", data, size);
    std::string first, second;
    size_t keys = 0;
    {
        engine::PrefsStore s(g_folder);
        keys = s.size();
        first = SaveAll(s);
    }
    {
        engine::PrefsStore again(g_folder);
        if (again.size() != keys) fuzz::Broken("the reloaded store has a different number of keys");
        second = SaveAll(again);
    }
    if (first != second) fuzz::Broken("save -> reload -> save changed the file:\n" + first + "\n---\n" + second);
    return 0;
}
