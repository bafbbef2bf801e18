#pragma once
// An open list of numbered names (event kinds, pool ids, sound ids): the framework declares its
// own entries and each game adds its own at start-up. Values and names are unique; declaring an
// entry again with the same value and name changes nothing, so start-up may run twice.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tandrix::Utility {

class IdNames {
public:
    using Entry = std::pair<std::string, int32_t>;

    // `what` names the list in error messages ("event kind").
    IdNames(std::string what, std::initializer_list<std::pair<const char*, int32_t>> builtIn);

    // Throws std::invalid_argument for an empty name or a negative value, and std::logic_error
    // when the value or the name is already declared with something else (naming both).
    void Declare(int32_t value, std::string_view name);

    const std::string* NameOf(int32_t value) const;
    std::optional<int32_t> ValueOf(std::string_view name) const;
    bool Has(int32_t value) const { return NameOf(value) != nullptr; }
    // Every entry in value order.
    const std::vector<Entry>& Entries() const { return entries_; }
    const std::string& what() const { return what_; }

private:
    std::string what_;
    std::vector<Entry> entries_;  // sorted by value
};

}  // namespace Tandrix::Utility
