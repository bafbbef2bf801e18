/*
 * Keeps the entries sorted by value, so a lookup by value is a binary search while one by name
 * walks the list. Declare is the one way in, for the constructor's entries too, and it upholds
 * both the order and the uniqueness.
 */
#include "framework/utility/IdNames.h"

#include <algorithm>
#include <stdexcept>

namespace Tandrix::Utility {

IdNames::IdNames(std::string what, std::initializer_list<std::pair<const char*, int32_t>> builtIn)
    : what_(std::move(what)) {
    for (const auto& [name, value] : builtIn) Declare(value, name);
}

void IdNames::Declare(int32_t value, std::string_view name) {
    if (name.empty())
        throw std::invalid_argument("IdNames: a " + what_ + " needs a name (value " + std::to_string(value) + ")");
    if (value < 0)
        throw std::invalid_argument("IdNames: the " + what_ + " \"" + std::string(name) + "\" has the negative value " +
                                    std::to_string(value));
    // Every entry is compared before anything is inserted, so a refused declaration leaves the
    // list as it was.
    for (const Entry& e : entries_) {
        if (e.second == value && e.first == name) return;
        if (e.second == value)
            throw std::logic_error("IdNames: " + what_ + " " + std::to_string(value) + " is already \"" + e.first +
                                   "\", it cannot also be \"" + std::string(name) + "\"");
        if (e.first == name)
            throw std::logic_error("IdNames: the " + what_ + " \"" + e.first + "\" is already " +
                                   std::to_string(e.second) + ", it cannot also be " + std::to_string(value));
    }
    // The first entry not below value keeps the order: with 1, 4 and 9 stored, 6 goes in before 9.
    auto at = std::lower_bound(entries_.begin(), entries_.end(), value,
                               [](const Entry& e, int32_t v) { return e.second < v; });
    entries_.insert(at, Entry{std::string(name), value});
}

const std::string* IdNames::NameOf(int32_t value) const {
    auto at = std::lower_bound(entries_.begin(), entries_.end(), value,
                               [](const Entry& e, int32_t v) { return e.second < v; });
    // The search may stop at a larger value, hence the equality test. The pointer leads into the
    // vector, so a later Declare can invalidate it.
    return at != entries_.end() && at->second == value ? &at->first : nullptr;
}

std::optional<int32_t> IdNames::ValueOf(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.first == name) return e.second;
    return std::nullopt;
}

}  // namespace Tandrix::Utility
