#pragma once
// Scene objects, their transforms and components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Reflect.h"
#include "engine/core/Tag.h"

namespace engine {

class SceneObject;
class Transform;
class Scene;
class World;

class Component : public Object {
public:
    ~Component() override;
    SceneObject& sceneObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& tag() const;
    bool CompareTag(Tag t) const;
    bool CompareTag(std::string_view name) const;
    std::string ToString() const override;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // True once destroyed (or scheduled for destruction at the end of the frame).
    bool destroyRequested() const { return destroyRequested_; }

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    SceneObject* owner_ = nullptr;
    bool destroyRequested_ = false;
};

class Transform final : public Component {
public:
    Transform() = default;

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetPositionAndRotation(Vector3 p, Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }

    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }
    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }

    enum class Space { World, Self };
    void Translate(Vector3 d, Space space = Space::Self);
    void Rotate(Vector3 eulerDeg, Space space = Space::Self);
    void RotateAround(Vector3 point, Vector3 axis, float angleDeg);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up());
    void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

    Transform* parent() const { return parent_; }
    Transform& root();
    // Keeps the world position, rotation and scale by default.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    // Throws std::out_of_range for an index outside the children.
    Transform* GetChild(int i) const;
    const std::vector<Transform*>& children() const { return children_; }
    // Room for `count` children in all, for holders whose children come and go in play.
    void ReserveChildren(size_t count) { children_.reserve(count); }
    // A child by name, or a path "a/b/c" below this transform; nullptr when absent.
    Transform* Find(const std::string& path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int i);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform& t) const;
    void DetachChildren();

    // Grows whenever the world transform of this object changes (physics sync reads it).
    uint64_t worldVersion() const { return worldVersion_; }
    // Grows whenever any transform changes: a sync that saw the same value has nothing to do.
    static uint64_t changeCount();

private:
    friend class SceneObject;
    friend class World;
    void MarkDirty();
    void UpdateCache() const;

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::one();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable bool dirty_ = true;
    mutable Matrix4x4 world_;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    uint64_t worldVersion_ = 1;
};

class Behaviour;

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    // A new object in the given scene (default: the active scene) of the current runtime.
    static SceneObject* Create(std::string name = "New Object", Scene* scene = nullptr);
    static SceneObject* Create(std::string name, Transform* parent);

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }

    // The tag is interned when set; frame paths compare Tag constants (an integer compare), the
    // name is what content files and dumps carry.
    const std::string& tag() const { return tag_.name(); }
    Tag tagId() const { return tag_; }
    void SetTag(Tag t) { tag_ = t; }
    void SetTag(std::string_view name) { tag_ = Tag(name); }
    bool CompareTag(Tag t) const { return tag_ == t; }
    // By name (a string compare), for tools and tests.
    bool CompareTag(std::string_view name) const { return tag_.name() == name; }
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        if (!raw->typeInfo()) raw->SetTypeInfo(&TypeInfoOf<T>());
        Attach(std::move(c));
        return raw;
    }
    // Adds a component of a registered type by its type record.
    Component* AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) return t;
        return nullptr;
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) out.push_back(t);
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        GetComponents(out);
        return out;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* ch : transform_->children_)
            if (auto* t = ch->sceneObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents(out);
        for (Transform* ch : transform_->children_) ch->sceneObject().GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->transform_->parent_ ? &o->transform_->parent_->sceneObject() : nullptr)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Grows whenever a component is added, so that lists built from the components can be kept.
    // (A removed component's references turn empty by themselves.)
    uint32_t componentsVersion() const { return componentsVersion_; }

    bool destroyRequested() const { return destroyRequested_; }
    std::string ToString() const override { return name; }

private:
    friend class World;
    friend class Transform;
    friend class Scene;
    SceneObject(std::string name, Scene* scene);
    void Attach(std::unique_ptr<Component> c);
    void UpdateActiveInHierarchy(bool parentActive);

    Scene* scene_ = nullptr;
    Tag tag_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t componentsVersion_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
};

inline bool Component::CompareTag(Tag t) const { return owner_->CompareTag(t); }
inline bool Component::CompareTag(std::string_view name) const { return owner_->CompareTag(name); }

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return owner_->GetComponentInParent<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}

// A loaded scene: a named set of root objects.
class Scene {
public:
    Scene(World& world, std::string name, std::string path);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int buildIndex = -1;
    bool isLoaded() const { return loaded_; }
    World& world() const { return world_; }

    // Root objects in hierarchy order.
    std::vector<SceneObject*> GetRootGameObjects() const;
    int rootCount() const { return static_cast<int>(roots_.size()); }
    // Visits every object of the scene depth first in hierarchy order (parents before children).
    // The visitor must not add or remove objects.
    template <class F>
    void ForEachObject(F&& f) const {
        for (Transform* r : roots_) VisitTree(r, f);
    }

private:
    friend class World;
    friend class SceneObject;
    friend class Transform;
    template <class F>
    static void VisitTree(Transform* t, F&& f) {
        f(&t->sceneObject());
        for (Transform* c : t->children()) VisitTree(c, f);
    }
    void AddRoot(Transform* t);
    void RemoveRoot(Transform* t);

    World& world_;
    std::string name_, path_;
    bool loaded_ = true;
    std::vector<Transform*> roots_;
};

// Data assets: authored tables that live for the whole run.
class Asset : public Object {
public:
    // The content path the asset was loaded from ("" for assets made in code).
    std::string path;
    // Called once its fields are read from a file: a value out of range throws a ContentError
    // naming the field (the loader adds the file).
    virtual void CheckLoaded() const {}
};

// Registers T under a stable name for content files.
template <class T>
void RegisterType(std::string name) {
    TypeInfo& info = TypeInfoOf<T>();
    info.name = std::move(name);
    if constexpr (std::is_base_of_v<Component, T>) {
        info.isComponent = true;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.addTo = [](SceneObject& o) -> Component* { return o.AddComponent<T>(); };
    } else {
        info.isAsset = true;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            info.create = []() -> std::unique_ptr<Asset> {
                auto a = std::make_unique<T>();
                a->SetTypeInfo(&TypeInfoOf<T>());
                return a;
            };
    }
    TypeRegistry::Instance().Add(&info);
}

}  // namespace engine
