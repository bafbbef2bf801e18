#pragma once
// Everything a reference can point at (scene objects, components, data assets) is an Object
// with a versioned handle. Ref<T> is the weak reference between objects: it turns empty when its
// target is destroyed, and using an empty one throws MissingReference.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

class FieldVisitor;
struct TypeInfo;

class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;

    // Lists the object's authored fields, once, in declaration order (loading, copying, printing).
    virtual void Reflect(FieldVisitor&) {}
    // The registered type name, or a readable fallback for unregistered types.
    std::string TypeName() const;
    const TypeInfo* typeInfo() const { return type_; }
    // "name (TypeName)", the usual object description in log lines.
    virtual std::string ToString() const;

    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return generation_; }

    // Set once by whoever creates the object through the type registry or AddComponent<T>.
    void SetTypeInfo(const TypeInfo* t) { type_ = t; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
    const TypeInfo* type_ = nullptr;
};

namespace detail {
Object* ResolveHandle(uint32_t index, uint32_t generation);
// Turns every reference to o empty now (the memory may live a little longer).
void ReleaseHandle(Object* o, uint32_t index);
}

// Untyped core of Ref<T>; reflection works on this.
class RefBase {
public:
    RefBase() = default;
    explicit RefBase(const Object* o) { Set(o); }
    Object* GetObject() const { return generation_ ? detail::ResolveHandle(index_, generation_) : nullptr; }
    void Set(const Object* o) {
        index_ = o ? o->handleIndex() : 0;
        generation_ = o ? o->handleGeneration() : 0;
    }
    void Reset() { index_ = generation_ = 0; }
    // True when the reference was set to something, alive or not.
    bool WasAssigned() const { return generation_ != 0; }
    bool SameTarget(const RefBase& o) const { return index_ == o.index_ && generation_ == o.generation_; }

protected:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

std::string MissingReferenceMessage(const char* typeName);

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* p) : RefBase(AsObject(p)) {}

    // The target, or nullptr when empty or destroyed.
    T* get() const {
        Object* o = GetObject();
        return o ? static_cast<T*>(o) : nullptr;
    }
    T* operator->() const { return Require(); }
    T& operator*() const { return *Require(); }
    T* Require() const {
        T* p = get();
        if (!p) throw MissingReference(MissingReferenceMessage(typeid(T).name()));
        return p;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    Ref& operator=(const T* p) {
        Set(AsObject(p));
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    template <class U>
        requires std::is_base_of_v<T, U>
    Ref(const Ref<U>& o) : RefBase(AsObject(static_cast<const T*>(o.get()))) {}

private:
    static const Object* AsObject(const T* p) { return p; }
};

}  // namespace engine
