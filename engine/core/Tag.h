#pragma once
// Tags interned to small ids. A name is interned once (when content is loaded, or when a constant
// of the code is made) and from then on tags compare as integers; the name is kept for content
// files, dumps and messages. Ids are stable for the life of the process, across worlds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Tag {
public:
    // "Untagged", the tag of every new object (id 0).
    Tag() = default;
    // Interns the name: equal names give equal tags.
    explicit Tag(std::string_view name);
    // The tag of that name if some object or constant already carries it; unknown names do not
    // grow the registry (nothing can carry them, so nothing compares equal to them).
    static std::optional<Tag> Find(std::string_view name);

    uint32_t id() const { return id_; }
    const std::string& name() const;
    bool untagged() const { return id_ == 0; }

    friend bool operator==(Tag a, Tag b) { return a.id_ == b.id_; }

private:
    uint32_t id_ = 0;
};

}  // namespace engine
