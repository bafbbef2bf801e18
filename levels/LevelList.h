#pragma once
// The level order: indexes into the authored levels, in play order. Stored under "LevelList" as
// compact JSON, e.g. {"levels":[3,1,2]}.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflect.h"

struct LevelList {
    static constexpr std::string_view kPrefsKey = "LevelList";

    std::vector<int32_t> levels;

    void Reflect(engine::FieldVisitor& v) { v.Field("levels", levels); }

    // Compact: no white space, decimal numbers in list order.
    std::string ToJson() const;

    // Any valid JSON object whose "levels" is an array of non-negative 32-bit integers (other
    // keys are ignored). Anything else is nullopt, with what is wrong in *problem.
    static std::optional<LevelList> Parse(std::string_view text, std::string* problem = nullptr);

    // The stored list; nullopt when the key is absent or its value is not a level list (then
    // *problem says why; it stays empty for an absent key).
    static std::optional<LevelList> Load(std::string* problem = nullptr);
    void Save() const;
};
