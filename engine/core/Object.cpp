/*
 * Gives each object a slot in one process-wide table and turns a slot index plus generation back
 * into a pointer. Construction takes a slot; release empties it and raises its generation, so
 * references holding the old pair resolve to null even after the slot is reused. The rest builds
 * readable type names for descriptions and errors.
 */
#include "engine/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Reflect.h"

namespace engine {
namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
};
struct HandleTable {
    std::vector<Slot> slots{Slot{}};  // index 0 is never used: a zero handle means "none"
    std::vector<uint32_t> free;
};
HandleTable& Table() {
    static HandleTable t;
    return t;
}
}  // namespace

namespace detail {
Object* ResolveHandle(uint32_t index, uint32_t generation) {
    auto& t = Table();
    if (index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    return s.generation == generation ? s.object : nullptr;
}

void ReleaseHandle(Object* o, uint32_t index) {
    auto& t = Table();
    // Makes a repeated release harmless: after an early release the destructor comes here again,
    // when the slot is empty or already another object's.
    if (index == 0 || index >= t.slots.size() || t.slots[index].object != o) return;
    Slot& s = t.slots[index];
    s.object = nullptr;
    // RefBase reads generation 0 as unassigned, so 4294967295 wraps to 1 instead.
    if (++s.generation == 0) s.generation = 1;
    t.free.push_back(index);
}
}  // namespace detail

Object::Object() {
    auto& t = Table();
    if (!t.free.empty()) {
        index_ = t.free.back();
        t.free.pop_back();
    } else {
        index_ = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    t.slots[index_].object = this;
    generation_ = t.slots[index_].generation;
}

Object::~Object() { detail::ReleaseHandle(this, index_); }

std::string Object::TypeName() const {
    if (type_ && !type_->name.empty()) return type_->name;
    return DemangledName(typeid(*this));
}

std::string Object::ToString() const { return name + " (" + TypeName() + ")"; }

std::string DemangledName(const std::type_info& t) {
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : t.name();
    // The demangler allocates its result with malloc; free also accepts the null left by a
    // failure.
    std::free(d);
    return out;
}

std::string MissingReferenceMessage(const char* typeName) {
    int status = 0;
    char* d = abi::__cxa_demangle(typeName, nullptr, nullptr, &status);
    std::string n = (status == 0 && d) ? d : typeName;
    std::free(d);
    return "The reference to a " + n + " is empty or its object has been destroyed";
}

}  // namespace engine
