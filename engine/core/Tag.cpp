#include "engine/core/Tag.h"

#include <deque>
#include <unordered_map>

namespace engine {
namespace {

// Built on first use, so that tag constants made during static initialisation find it ready.
// The names live in a deque: references handed out by name() stay valid as the table grows.
struct Registry {
    std::deque<std::string> names{"Untagged"};
    std::unordered_map<std::string_view, uint32_t> ids{{names.front(), 0}};
};

Registry& TheRegistry() {
    static Registry r;
    return r;
}

}  // namespace

Tag::Tag(std::string_view name) {
    Registry& r = TheRegistry();
    if (auto it = r.ids.find(name); it != r.ids.end()) {
        id_ = it->second;
        return;
    }
    id_ = static_cast<uint32_t>(r.names.size());
    r.names.emplace_back(name);
    r.ids.emplace(r.names.back(), id_);
}

std::optional<Tag> Tag::Find(std::string_view name) {
    Registry& r = TheRegistry();
    auto it = r.ids.find(name);
    if (it == r.ids.end()) return std::nullopt;
    Tag t;
    t.id_ = it->second;
    return t;
}

const std::string& Tag::name() const { return TheRegistry().names[id_]; }

}  // namespace engine
