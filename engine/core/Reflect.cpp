/*
 * Holds the lookups behind reflection: enum names and values, the component a reference accepts,
 * and types by name. A failed lookup gives null.
 */
#include "engine/core/Reflect.h"

#include "engine/core/SceneObject.h"

namespace engine {

const std::string* EnumInfo::NameOf(int64_t v) const {
    // If two names share a value, the first registered wins.
    for (auto& [n, x] : values)
        if (x == v) return &n;
    return nullptr;
}

const int64_t* EnumInfo::ValueOf(const std::string& name) const {
    for (auto& [n, x] : values)
        if (n == name) return &x;
    return nullptr;
}

Object* FindComponentForRef(SceneObject* obj, bool (*accepts)(const Object*)) {
    if (!obj) return nullptr;
    for (auto& c : obj->components())
        if (accepts(c.get())) return c.get();
    return nullptr;
}

TypeRegistry& TypeRegistry::Instance() {
    static TypeRegistry r;
    return r;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// Stores only the pointer, so info must outlive its use here; a repeated name replaces the earlier
// entry.
void TypeRegistry::Add(TypeInfo* info) { byName_[info->name] = info; }

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, _] : byName_) out.push_back(n);
    return out;
}

}  // namespace engine
