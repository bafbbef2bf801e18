/*
 * Keeps the tree of scene objects: where they stand, what they hang from and whether they are
 * active. A local change marks the transform and its subtree dirty, and world values are rebuilt
 * through the parents on the next read. Reparenting relinks the child and root lists, moves the
 * subtree to the new scene, refits the local values, updates the active state and tells the World
 * last. Activation handles an object's own behaviours before its children, and the callbacks it
 * runs may change the tree under the walk.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "engine/core/World.h"

namespace engine {
namespace {
// One counter for the whole process, so the versions of different transforms come from a single
// rising sequence. With the counter at 1, moving a parent with two children gives the three of
// them 2, 3 and 4.
uint64_t g_transformVersion = 1;
}

// ---- Component ----------------------------------------------------------------------------------

Component::~Component() = default;
Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::tag() const { return owner_->tag(); }
std::string Component::ToString() const { return (owner_ ? owner_->name : name) + " (" + TypeName() + ")"; }

// ---- Transform ----------------------------------------------------------------------------------

uint64_t Transform::changeCount() { return g_transformVersion; }

// Walks the subtree even when it is already dirty, because the versions must rise on each change,
// also when nobody read the cache in between. Marking the children keeps the rule that a clean
// transform has clean ancestors.
void Transform::MarkDirty() {
    dirty_ = true;
    worldVersion_ = ++g_transformVersion;
    for (Transform* c : children_) c->MarkDirty();
}

// The parent's getters refresh dirty ancestors first, so the recursion climbs as far as the
// topmost dirty one and later reads return at once.
void Transform::UpdateCache() const {
    if (!dirty_) return;
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        world_ = parent_->localToWorldMatrix() * local;
        worldRotation_ = parent_->rotation() * localRotation_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    // Relies on Matrix4x4 holding the translation in m[3][0..2].
    worldPosition_ = {world_.m[3][0], world_.m[3][1], world_.m[3][2]};
    dirty_ = false;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    UpdateCache();
    return world_;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quaternion q) {
    // Rotate multiplies onto the stored value, so without this rounding errors would build up over
    // many turns.
    localRotation_ = q.normalized();
    MarkDirty();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

Vector3 Transform::position() const {
    UpdateCache();
    return worldPosition_;
}
Quaternion Transform::rotation() const {
    UpdateCache();
    return worldRotation_;
}
// Multiplies axis by axis up the chain and leaves rotations out, so below a rotated, unevenly
// scaled parent the result is an approximation. Parent (2,1,1) with local (3,1,1) gives (6,1,1).
Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    return Vector3::Scale(parent_->lossyScale(), localScale_);
}

void Transform::SetPosition(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}
void Transform::SetRotation(Quaternion q) {
    // The world rotation is parent * local, so the local one is the parent's inverse times q.
    localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
    MarkDirty();
}
void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const { return localToWorldMatrix().inverse().MultiplyPoint3x4(p); }

void Transform::Translate(Vector3 d, Space space) {
    // TransformDirection rotates without scaling: a step of length 1 moves one world unit whatever
    // the object's scale.
    SetPosition(position() + (space == Space::Self ? TransformDirection(d) : d));
}

void Transform::Rotate(Vector3 eulerDeg, Space space) {
    Quaternion r = Quaternion::Euler(eulerDeg);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * r);
    else
        SetRotation(r * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angleDeg) {
    Quaternion q = Quaternion::AngleAxis(angleDeg, axis);
    // Turns the offset from the pivot: pivot (1,0,0), position (3,0,0) and 180 degrees about the y
    // axis give (-1,0,0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 d = worldPosition - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it was.
    if (d.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, worldUp));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int i) const {
    if (i < 0 || i >= childCount())
        throw std::out_of_range("Transform child index " + std::to_string(i) + " out of bounds on " +
                                sceneObject().name);
    return children_[static_cast<size_t>(i)];
}

// Takes the first child of each name in sibling order and does not go back: with two children "a",
// "a/b" searches just the first. Inactive children count too. An empty part, as after the slash in
// "a/", is looked up as an empty name.
Transform* Transform::Find(const std::string& path) const {
    const Transform* cur = this;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->sceneObject().name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : sceneObject().scene()->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int i) {
    auto& list = parent_ ? parent_->children_ : sceneObject().scene()->roots_;
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // Clamped after the removal, so i is the final place: A moved to 1 in [A,B,C] gives [B,A,C].
    i = std::clamp(i, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + i, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// A transform counts as its own child here; SetParent needs that to refuse parenting an object to
// itself.
bool Transform::IsChildOf(const Transform& t) const {
    for (const Transform* p = this; p; p = p->parent_)
        if (p == &t) return true;
    return false;
}

void Transform::DetachChildren() {
    // SetParent erases from children_, so the loop needs a copy.
    auto copy = children_;
    for (Transform* c : copy) c->SetParent(nullptr, true);
}

namespace {
// scene_ is private to SceneObject, so SetParent hands in a function that has the access to write
// it.
void MoveToScene(Transform& t, Scene* scene, void (*fixScene)(SceneObject&, Scene*)) {
    fixScene(t.sceneObject(), scene);
    for (Transform* c : t.children()) MoveToScene(*c, scene, fixScene);
}
}  // namespace

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(*this))
        throw std::invalid_argument("Cannot parent " + sceneObject().name + " to its own descendant " +
                                    newParent->sceneObject().name);
    // World values must be read before the links change; afterwards they would be worked out
    // against the new parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    SceneObject& self = sceneObject();
    Scene* oldScene = self.scene_;
    if (parent_) {
        auto& ch = parent_->children_;
        ch.erase(std::remove(ch.begin(), ch.end(), this), ch.end());
    } else if (oldScene) {
        oldScene->RemoveRoot(this);
    }
    parent_ = newParent;
    // Without a new parent the object becomes a root of the scene it is already in.
    Scene* newScene = newParent ? newParent->sceneObject().scene_ : oldScene;
    if (newParent)
        newParent->children_.push_back(this);
    else if (newScene)
        newScene->AddRoot(this);
    if (newScene != oldScene)
        MoveToScene(*this, newScene, [](SceneObject& o, Scene* s) { o.scene_ = s; });
    if (worldPositionStays) {
        localPosition_ = parent_ ? parent_->InverseTransformPoint(wp) : wp;
        localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * wr : wr).normalized();
        if (parent_) {
            Vector3 ps = parent_->lossyScale();
            // Divides the old world scale by the new parent's: 6 under a parent of 2 becomes 3. An
            // axis the parent scales to 0 keeps the world value, which avoids a division by zero.
            localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z};
        } else {
            localScale_ = ws;
        }
    }
    MarkDirty();
    // From here on callbacks may run, so links, scene and local values have to be final by now.
    self.UpdateActiveInHierarchy(parent_ ? parent_->sceneObject().activeInHierarchy_ : true);
    if (World* w = World::Current()) w->NotifyParentChanged(self);
}

// ---- SceneObject --------------------------------------------------------------------------------

SceneObject::SceneObject(std::string n, Scene* scene) : scene_(scene) {
    name = std::move(n);
    auto t = std::make_unique<Transform>();
    t->owner_ = this;
    t->SetTypeInfo(&TypeInfoOf<Transform>());
    transform_ = t.get();
    // The transform bypasses Attach and takes index 0; the destructor pops from the back, so it
    // goes last.
    components_.push_back(std::move(t));
    if (scene_) scene_->AddRoot(transform_);
}

SceneObject::~SceneObject() {
    // Components go in reverse order of creation; the transform last.
    while (!components_.empty()) components_.pop_back();
}

SceneObject* SceneObject::Create(std::string name, Scene* scene) { return World::Get().CreateObject(std::move(name), scene); }

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    SceneObject* o = World::Get().CreateObject(std::move(name), parent ? parent->sceneObject().scene() : nullptr);
    // With false the local values stay at their defaults, so the new object sits at the parent's
    // origin.
    if (parent) o->transform().SetParent(parent, false);
    return o;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    if (destroyRequested_) throw std::logic_error("AddComponent on destroyed object " + name);
    // Set before OnBehaviourAttached, which may run Awake at once, and Awake may ask for the
    // owner.
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    ++componentsVersion_;
    if (auto* b = dynamic_cast<Behaviour*>(raw)) World::Get().OnBehaviourAttached(*b);
}

Component* SceneObject::AddComponent(const TypeInfo& type) {
    // RegisterType leaves addTo empty for types that are abstract or lack a default constructor.
    if (!type.addTo) throw std::invalid_argument("Type " + type.name + " cannot be added to a scene object");
    return type.addTo(*this);
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->parent_;
    UpdateActiveInHierarchy(p ? p->sceneObject().activeInHierarchy_ : true);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // An unchanged state ends the walk here; the children depend on this object's value, so theirs
    // need no update either.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    World* w = World::Current();
    if (w && !destroyRequested_) {
        // Index loop: a callback may add components.
        for (size_t i = 0; i < components_.size(); ++i) {
            auto* b = dynamic_cast<Behaviour*>(components_[i].get());
            if (!b || b->destroyRequested()) continue;
            if (now) {
                w->ActivateBehaviour(*b);
            } else {
                // Deactivation stops routines, while delayed calls are left in place.
                w->StopRoutinesOf(*b);
                w->DisableBehaviour(*b);
            }
            if (activeInHierarchy_ != now) return;  // a callback flipped us again; that call finished the job
        }
    }
    // A callback may reparent children: walk a copy, on the stack for the usual few.
    const size_t n = transform_->children_.size();
    Transform* few[8];
    std::vector<Transform*> many;
    Transform** children = few;
    if (n <= std::size(few)) {
        std::copy(transform_->children_.begin(), transform_->children_.end(), few);
    } else {
        many = transform_->children_;
        children = many.data();
    }
    // Reads the member afresh for each child, so a flip made by a child's callback reaches the
    // remaining ones.
    for (size_t i = 0; i < n; ++i) children[i]->sceneObject().UpdateActiveInHierarchy(activeInHierarchy_);
}

// ---- Scene --------------------------------------------------------------------------------------

Scene::Scene(World& world, std::string name, std::string path) : world_(world), name_(std::move(name)), path_(std::move(path)) {}
Scene::~Scene() = default;

std::vector<SceneObject*> Scene::GetRootGameObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (Transform* t : roots_) out.push_back(&t->sceneObject());
    return out;
}

void Scene::AddRoot(Transform* t) { roots_.push_back(t); }
void Scene::RemoveRoot(Transform* t) { roots_.erase(std::remove(roots_.begin(), roots_.end(), t), roots_.end()); }

}  // namespace engine
