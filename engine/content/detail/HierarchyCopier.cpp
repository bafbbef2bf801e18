/*
 * Duplicates whole hierarchies in phases: check the types, create objects and components, sort the
 * original-to-copy map, copy fields, and finally switch objects off. Fields pass through a tape: a
 * Recorder goes through the source's Reflect and a Player through the copy's, so both must list
 * the same fields in the same order. References can be remapped because by then all copies exist
 * and CopyOf can find them. The map stays usable for callers until the next Copy.
 */
#include "engine/content/detail/HierarchyCopier.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/content/ContentError.h"
#include "engine/core/Destroy.h"
#include "engine/core/WorldAccess.h"

namespace engine::detail {

namespace {
// Tags each tape slot with the type put there. A new field type needs a value here and matching
// calls in both Recorder and Player.
enum Kind : uint8_t { kBool, kInt, kFloat, kString, kV2, kV3, kV4, kQuat, kColor, kRect, kMask, kCurve, kEnum, kRef, kList };

std::string PathOf(const SceneObject& o) {
    // Built from the object upwards, so Arm under Body under Robot gives "Robot/Body/Arm".
    std::string p = o.name;
    for (Transform* t = o.transform().parent(); t; t = t->parent()) p = t->sceneObject().name + "/" + p;
    return p;
}
}  // namespace

// Records one object's field values (strings and curves by address: the original outlives the copy).
class HierarchyCopier::Recorder final : public FieldVisitor {
public:
    explicit Recorder(std::vector<Slot>& tape) : tape_(tape) {}
    template <class T>
    void Put(uint8_t kind, const T& v) {
        // A slot takes at most 16 raw bytes, enough for four floats; anything larger or with its
        // own copy logic must go in as a pointer, as strings and curves do.
        static_assert(sizeof(T) <= 16 && std::is_trivially_copyable_v<T>);
        Slot& s = tape_.emplace_back();
        s.kind = kind;
        std::memcpy(s.data, &v, sizeof(T));
    }
    void Value(const char*, bool& v) override { Put(kBool, v); }
    void Value(const char*, int32_t& v) override { Put(kInt, v); }
    void Value(const char*, float& v) override { Put(kFloat, v); }
    void Value(const char*, std::string& v) override { Put(kString, &v); }
    void Value(const char*, Vector2& v) override { Put(kV2, v); }
    void Value(const char*, Vector3& v) override { Put(kV3, v); }
    void Value(const char*, Vector4& v) override { Put(kV4, v); }
    void Value(const char*, Quaternion& v) override { Put(kQuat, v); }
    void Value(const char*, Color& v) override { Put(kColor, v); }
    void Value(const char*, Rect& v) override { Put(kRect, v); }
    void Value(const char*, LayerMask& v) override { Put(kMask, v); }
    void Value(const char*, AnimationCurve& v) override { Put(kCurve, &v); }
    void Enum(const char*, int64_t& v, const EnumInfo&) override { Put(kEnum, v); }
    void Reference(const char*, RefBase& ref, const RefTarget&) override { Put(kRef, ref); }
    void List(const char*, ListAccess& list) override {
        // The length goes first so that Player can size its list before reading the elements:
        // three ints take four slots. Records add no slot of their own.
        Put(kList, list.Size());
        for (size_t i = 0; i < list.Size(); ++i) list.VisitElement(i, *this);
    }
    void Record(const char*, RecordAccess& record) override { record.VisitFields(*this); }

private:
    std::vector<Slot>& tape_;
};

// Plays a tape into the copy, remapping references.
class HierarchyCopier::Player final : public FieldVisitor {
public:
    Player(const std::vector<Slot>& tape, const HierarchyCopier& owner, const Component& dst)
        : tape_(tape), owner_(owner), dst_(dst) {}
    template <class T>
    T Take(uint8_t kind) {
        // Only the kind is compared, since the tape keeps no field names. An extra field or a
        // changed type is caught here, but two floats visited in swapped order are not.
        if (pos_ >= tape_.size() || tape_[pos_].kind != kind)
            throw std::logic_error("Reflect of " + dst_.TypeName() + " lists different fields for two objects of the same type");
        T v;
        std::memcpy(&v, tape_[pos_++].data, sizeof(T));
        return v;
    }
    void Value(const char*, bool& v) override { v = Take<bool>(kBool); }
    void Value(const char*, int32_t& v) override { v = Take<int32_t>(kInt); }
    void Value(const char*, float& v) override { v = Take<float>(kFloat); }
    void Value(const char*, std::string& v) override { v = *Take<const std::string*>(kString); }
    void Value(const char*, Vector2& v) override { v = Take<Vector2>(kV2); }
    void Value(const char*, Vector3& v) override { v = Take<Vector3>(kV3); }
    void Value(const char*, Vector4& v) override { v = Take<Vector4>(kV4); }
    void Value(const char*, Quaternion& v) override { v = Take<Quaternion>(kQuat); }
    void Value(const char*, Color& v) override { v = Take<Color>(kColor); }
    void Value(const char*, Rect& v) override { v = Take<Rect>(kRect); }
    void Value(const char*, LayerMask& v) override { v = Take<LayerMask>(kMask); }
    void Value(const char*, AnimationCurve& v) override { v = *Take<const AnimationCurve*>(kCurve); }
    void Enum(const char*, int64_t& v, const EnumInfo&) override { v = Take<int64_t>(kEnum); }
    void Reference(const char*, RefBase& ref, const RefTarget&) override {
        RefBase src = Take<RefBase>(kRef);
        Object* target = src.GetObject();
        // A target with no copy keeps the original reference, whether it lies outside the
        // hierarchy or was left out as marked for destruction. An empty reference is copied as it
        // is.
        Object* mapped = target ? owner_.CopyOf(target) : nullptr;
        ref = mapped ? RefBase(mapped) : src;
    }
    void List(const char*, ListAccess& list) override {
        size_t n = Take<size_t>(kList);
        list.Resize(n);
        for (size_t i = 0; i < n; ++i) list.VisitElement(i, *this);
    }
    void Record(const char*, RecordAccess& record) override { record.VisitFields(*this); }
    bool AtEnd() const { return pos_ == tape_.size(); }

private:
    const std::vector<Slot>& tape_;
    const HierarchyCopier& owner_;
    const Component& dst_;
    size_t pos_ = 0;
};

// Runs before anything is created, so an unregistered type fails with nothing to undo. Create
// relies on this and calls addTo without testing typeInfo again. Transforms are exempt because
// each new object comes with its own.
void HierarchyCopier::Check(const SceneObject& o) const {
    for (auto& c : o.components()) {
        if (c->destroyRequested() || dynamic_cast<Transform*>(c.get())) continue;
        const TypeInfo* t = c->typeInfo();
        if (!t || !t->addTo)
            throw ContentError("", PathOf(o), c->TypeName(),
                               "cannot copy a component whose type is not registered with engine::RegisterType");
    }
    for (Transform* ch : o.transform().children())
        if (!ch->sceneObject().destroyRequested()) Check(ch->sceneObject());
}

SceneObject* HierarchyCopier::Create(const SceneObject& src, Scene* scene, Transform* parent) {
    SceneObject* o = CreateObject(*world_, src.name, parent ? parent->sceneObject().scene() : scene);
    Transform& t = o->transform();
    // Parent first: components made under an inactive parent must not wake.
    if (parent) t.SetParent(parent, false);
    const Transform& st = src.transform();
    t.SetLocalPosition(st.localPosition());
    t.SetLocalRotation(st.localRotation());
    t.SetLocalScale(st.localScale());
    o->SetTag(src.tagId());
    o->layer = src.layer;
    // Entries are in creation order here; CopyOf works only once Copy has sorted the map.
    map_.emplace_back(&src, o);
    map_.emplace_back(&st, &t);
    objects_.emplace_back(&src, o);
    for (auto& c : src.components()) {
        if (c->destroyRequested() || c.get() == &st) continue;
        Component* copy = c->typeInfo()->addTo(*o);
        copy->name = c->name;
        map_.emplace_back(c.get(), copy);
        // Transforms do not get into this list: their values are set above and do not go through
        // the tape.
        components_.emplace_back(c.get(), copy);
    }
    for (Transform* ch : st.children())
        if (!ch->sceneObject().destroyRequested()) Create(ch->sceneObject(), scene, &t);
    return o;
}

// Binary search over map_, which must be sorted by original address. Gives null for an object that
// was not copied.
Object* HierarchyCopier::CopyOf(const Object* original) const {
    auto it = std::lower_bound(map_.begin(), map_.end(), original, [](const auto& e, const Object* k) { return e.first < k; });
    return it != map_.end() && it->first == original ? it->second : nullptr;
}

void HierarchyCopier::CopyFields(Component& src, Component& dst) {
    tape_.clear();
    Recorder rec(tape_);
    src.Reflect(rec);
    Player play(tape_, *this, dst);
    dst.Reflect(play);
    // Catches a copy that lists fewer fields than its source; Take catches one that lists more.
    if (!play.AtEnd())
        throw std::logic_error("Reflect of " + dst.TypeName() + " lists different fields for two objects of the same type");
    // The enabled state is carried over apart from the reflected fields. The cast holds because
    // dst was made by the source type's own addTo.
    if (auto* sb = dynamic_cast<Behaviour*>(&src))
        if (!sb->enabled()) static_cast<Behaviour&>(dst).SetEnabled(false);
}

void HierarchyCopier::Copy(const std::vector<const SceneObject*>& roots, Scene* scene, Transform* parent,
                           std::vector<SceneObject*>& copies) {
    world_ = &engine::CurrentWorld();
    for (const SceneObject* r : roots) Check(*r);
    map_.clear();
    components_.clear();
    objects_.clear();
    // The caller's vector may already hold entries, and a rollback must spare them: with two there
    // beforehand, destruction starts at index 2 and the size goes back to 2.
    size_t first = copies.size();
    try {
        // All roots are created before any field is copied, so references from one root's
        // hierarchy into another's are remapped too.
        for (const SceneObject* r : roots) copies.push_back(Create(*r, scene, parent));
        // Has to come before CopyFields, which looks up reference targets through CopyOf.
        std::sort(map_.begin(), map_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [src, dst] : components_) CopyFields(*src, *dst);
        // Inactive last, so that nothing flips while the copy is incomplete.
        for (auto& [src, dst] : objects_)
            if (!src->activeSelf()) dst->SetActive(false);
    } catch (...) {
        for (size_t i = first; i < copies.size(); ++i) DestroyImmediate(*world_, copies[i]);
        copies.resize(first);
        throw;
    }
}

}  // namespace engine::detail
