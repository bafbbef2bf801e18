#pragma once
// Reflection: each type lists its fields once, in declaration order, in its Reflect(FieldVisitor&)
// function. The same list serves loading JSON, copying templates and printing objects.
//
//     void Reflect(engine::FieldVisitor& v) override {
//         Base::Reflect(v);
//         v.Field("speed", speed);
//         v.Field("target", target);      // Ref<Transform>
//         v.Field("points", points);      // std::vector<Vector3>
//     }

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class SceneObject;
class Component;
class Asset;

// Names of an enumeration's values, registered once per enum type.
struct EnumInfo {
    std::string typeName;
    std::vector<std::pair<std::string, int64_t>> values;
    const std::string* NameOf(int64_t v) const;
    const int64_t* ValueOf(const std::string& name) const;
};

template <class E>
EnumInfo& EnumInfoOf() {
    static EnumInfo info;
    return info;
}

template <class E>
void RegisterEnum(std::string typeName, std::vector<std::pair<std::string, E>> values) {
    auto& info = EnumInfoOf<E>();
    info.typeName = std::move(typeName);
    info.values.clear();
    for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int64_t>(v));
}

enum class RefKind { SceneObject, Component, Asset };

// What a reference field may point at.
struct RefTarget {
    RefKind kind;
    const char* typeName;               // for error messages
    bool (*accepts)(const Object*);     // dynamic type check
    // For component references: the matching component on a scene object (first in order).
    Object* (*fromSceneObject)(SceneObject*);
};

Object* FindComponentForRef(SceneObject* obj, bool (*accepts)(const Object*));

template <class T>
const RefTarget& RefTargetOf() {
    static const RefTarget t = [] {
        RefTarget r{};
        if constexpr (std::is_base_of_v<SceneObject, T>)
            r.kind = RefKind::SceneObject;
        else if constexpr (std::is_base_of_v<Component, T>)
            r.kind = RefKind::Component;
        else
            r.kind = RefKind::Asset;
        r.typeName = typeid(T).name();
        r.accepts = [](const Object* o) { return o && dynamic_cast<const T*>(o) != nullptr; };
        r.fromSceneObject = [](SceneObject* so) -> Object* {
            return FindComponentForRef(so, [](const Object* o) { return o && dynamic_cast<const T*>(o) != nullptr; });
        };
        return r;
    }();
    return t;
}

class FieldVisitor;

// Access to a list field without knowing its element type.
class ListAccess {
public:
    virtual ~ListAccess() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    // Visits element i as an unnamed field (name nullptr).
    virtual void VisitElement(size_t i, FieldVisitor& v) = 0;
};

// Access to a nested plain record.
class RecordAccess {
public:
    virtual ~RecordAccess() = default;
    virtual void VisitFields(FieldVisitor& v) = 0;
};

template <class T>
concept ReflectedRecord = !std::is_base_of_v<Object, T> && requires(T& t, FieldVisitor& v) { t.Reflect(v); };

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // The primitives a visitor implements. A null name means "element of the enclosing list".
    virtual void Value(const char* name, bool& v) = 0;
    virtual void Value(const char* name, int32_t& v) = 0;
    virtual void Value(const char* name, float& v) = 0;
    virtual void Value(const char* name, std::string& v) = 0;
    virtual void Value(const char* name, Vector2& v) = 0;
    virtual void Value(const char* name, Vector3& v) = 0;
    virtual void Value(const char* name, Vector4& v) = 0;
    virtual void Value(const char* name, Quaternion& v) = 0;
    virtual void Value(const char* name, Color& v) = 0;
    virtual void Value(const char* name, Rect& v) = 0;
    virtual void Value(const char* name, LayerMask& v) = 0;
    virtual void Value(const char* name, AnimationCurve& v) = 0;
    virtual void Enum(const char* name, int64_t& v, const EnumInfo& info) = 0;
    virtual void Reference(const char* name, RefBase& ref, const RefTarget& target) = 0;
    virtual void List(const char* name, ListAccess& list) = 0;
    virtual void Record(const char* name, RecordAccess& record) = 0;

    // Typed entry point used by Reflect functions.
    template <class T>
    void Field(const char* name, T& v) {
        if constexpr (std::is_enum_v<T>) {
            int64_t raw = static_cast<int64_t>(v);
            Enum(name, raw, EnumInfoOf<T>());
            v = static_cast<T>(raw);
        } else if constexpr (std::is_same_v<T, int>) {
            int32_t x = v;
            Value(name, x);
            v = x;
        } else if constexpr (ReflectedRecord<T>) {
            struct Access final : RecordAccess {
                T& r;
                explicit Access(T& x) : r(x) {}
                void VisitFields(FieldVisitor& fv) override { r.Reflect(fv); }
            } a(v);
            Record(name, a);
        } else {
            Value(name, v);
        }
    }
    template <class T>
    void Field(const char* name, Ref<T>& r) {
        Reference(name, r, RefTargetOf<T>());
    }
    template <class T>
    void Field(const char* name, std::vector<T>& list) {
        struct Access final : ListAccess {
            std::vector<T>& l;
            explicit Access(std::vector<T>& x) : l(x) {}
            size_t Size() const override { return l.size(); }
            void Resize(size_t n) override { l.resize(n); }
            void VisitElement(size_t i, FieldVisitor& fv) override {
                if constexpr (std::is_same_v<T, bool>) {
                    bool b = l[i];
                    fv.Field(nullptr, b);
                    l[i] = b;
                } else {
                    fv.Field(nullptr, l[i]);
                }
            }
        } a(list);
        List(name, a);
    }
};

// Registered types: stable names for files, and factories.
struct TypeInfo {
    std::string name;
    bool isAsset = false;
    bool isComponent = false;
    // Adds a new instance to a scene object (components).
    std::function<Component*(SceneObject&)> addTo;
    // Creates a new instance (data assets).
    std::function<std::unique_ptr<Asset>()> create;
};

class TypeRegistry {
public:
    static TypeRegistry& Instance();
    const TypeInfo* Find(const std::string& name) const;
    void Add(TypeInfo* info);
    std::vector<std::string> Names() const;

private:
    std::map<std::string, TypeInfo*> byName_;
};

// The per-type record; unregistered types have an empty name.
template <class T>
TypeInfo& TypeInfoOf() {
    static TypeInfo info;
    return info;
}

std::string DemangledName(const std::type_info& t);

}  // namespace engine
