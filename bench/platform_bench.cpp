// Stored-settings flush (serialise, write, sync, rename) and the per-frame platform costs.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/platform/Input.h"
#include "engine/platform/Prefs.h"

namespace {

struct BenchFolder {
    std::string path;
    BenchFolder() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "brick-bench-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string(".");
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A profile of about the game's size: ~200 keys of all three types.
void Fill(engine::PrefsStore& s, int keys) {
    for (int i = 0; i < keys; ++i) {
        std::string key = "Item" + std::to_string(i);
        // The remainder picks the type: item 0 becomes the int "Item0lvl", item 1 the float
        // "Item1Price" of 10.5, item 2 the string "Item2".
        switch (i % 3) {
            case 0:
                s.SetInt(key + "lvl", i);
                break;
            case 1:
                s.SetFloat(key + "Price", 10.5f * i);
                break;
            default:
                s.SetString(key, "{\"levels\":[0,1,2,3,4,5,6,7]}");
                break;
        }
    }
}

void BM_PrefsFlush(benchmark::State& state) {
    // Declared before the store, so the folder is destroyed after it.
    BenchFolder dir;
    engine::PrefsStore s(dir.path);
    Fill(s, static_cast<int>(state.range(0)));
    s.Save();
    int n = 0;
    for (auto _ : state) {
        // A new value each time gives every Save a change to write. Fill does not set this key, so
        // the first pass adds it and later ones overwrite it.
        s.SetInt("Level", ++n);
        benchmark::DoNotOptimize(s.Save());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(s.filePath()));
}
BENCHMARK(BM_PrefsFlush)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetInt(benchmark::State& state) {
    BenchFolder dir;
    engine::PrefsStore s(dir.path);
    Fill(s, 200);
    // Item 99 is an int because 99 % 3 is 0; a change to Fill's pattern could turn this into a
    // lookup of an absent key.
    for (auto _ : state) benchmark::DoNotOptimize(s.GetInt("Item99lvl"));
}
BENCHMARK(BM_PrefsGetInt);

void BM_InputFrame(benchmark::State& state) {
    engine::InputState input;
    int f = 0;
    for (auto _ : state) {
        // Odd frames press and even ones release, so the key changes state every frame. Events are
        // scripted before BeginFrame and the key is queried after it.
        if (++f % 2)
            input.ScriptKeyDown(engine::Key::Space);
        else
            input.ScriptKeyUp(engine::Key::Space);
        input.ScriptPointerMove({float(f % 640), 10});
        input.BeginFrame();
        benchmark::DoNotOptimize(input.GetKeyDown(engine::Key::Space));
    }
}
BENCHMARK(BM_InputFrame);

}  // namespace

BENCHMARK_MAIN();
