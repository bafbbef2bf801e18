// The stored level list: any text parses or is refused without a crash, and an accepted list
// prints and parses back to the same list.
#include <string_view>

#include "FuzzSupport.h"
#include "levels/LevelList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    std::optional<LevelList> list = LevelList::Parse(text, &problem);
    if (!list) {
        if (problem.empty()) fuzz::Broken("a refused list says nothing about why");
        return 0;
    }
    const std::string json = list->ToJson();
    std::optional<LevelList> again = LevelList::Parse(json, &problem);
    if (!again) fuzz::Broken("its own output is refused: " + json + " (" + problem + ")");
    if (again->levels != list->levels) fuzz::Broken("the round trip changed the list: " + json);
    if (again->ToJson() != json) fuzz::Broken("printing is not stable: " + json);
    return 0;
}
