/*
 * Turns a live object into JSON text. A scene object goes through three passes: its live objects
 * and components are collected, their reflected references are gathered to see which of them
 * something points at, and only those get a local id before the tree is written. Other objects
 * skip the first two passes. References become JSON through a namer handed to the writer, which
 * chooses between a local id and an outside name.
 */
#include "engine/content/Dump.h"

#include <unordered_map>
#include <unordered_set>

#include "engine/content/AssetDatabase.h"
#include "engine/content/detail/Json.h"
#include "engine/core/Subsystem.h"
#include "engine/core/WorldAccess.h"

namespace engine {

namespace {
using detail::Json;

// Targets outside what is printed: assets and templates by path, anything else by description.
Json ExternalName(const Object* o) {
    // An asset without a path cannot be named by file, so it falls through to the lookups below.
    if (auto* a = dynamic_cast<const Asset*>(o); a && !a->path.empty()) return Json{{"asset", a->path}};
    // Neither a current World nor an asset database is required; without them the description is
    // used.
    if (World* w = CurrentWorldOrNull())
        if (auto* db = FindSystem<AssetDatabase>(*w)) {
            const Object* root = o;
            // Templates are looked up by scene object, so a component is named by the path found
            // for its object, and the JSON does not tell which component was meant.
            if (auto* c = dynamic_cast<const Component*>(o)) root = &c->sceneObject();
            if (const std::string* p = db->TemplatePathOf(root)) return Json{{"template", *p}};
        }
    return Json{{"object", o->ToString()}};
}

class ExternalNamer final : public detail::RefNamer {
public:
    Json Name(const Object* target) override { return ExternalName(target); }
};

class HierarchyNamer final : public detail::RefNamer {
public:
    // Filled by DumpObject before writing starts; a target missing here is written by its outside
    // name.
    std::unordered_map<const Object*, std::string> ids;
    Json Name(const Object* target) override {
        // Transforms are written with their objects: an object id in a transform field means it.
        if (auto* t = dynamic_cast<const Transform*>(target)) target = &t->sceneObject();
        auto it = ids.find(target);
        return it != ids.end() ? Json{{"ref", it->second}} : ExternalName(target);
    }
};

// Walks parents before children and skips anything marked for destruction together with its
// subtree. WriteObject applies the same filter; if the two differed, an id could go to something
// that is never written.
void Collect(const SceneObject& o, std::vector<const SceneObject*>& objects, std::vector<const Component*>& comps) {
    objects.push_back(&o);
    for (auto& c : o.components())
        if (!c->destroyRequested()) comps.push_back(c.get());
    for (Transform* t : o.transform().children())
        if (!t->sceneObject().destroyRequested()) Collect(t->sceneObject(), objects, comps);
}

Json WriteObject(const SceneObject& o, HierarchyNamer& namer) {
    Json j = Json::object();
    if (auto it = namer.ids.find(&o); it != namer.ids.end()) j["id"] = it->second;
    j["name"] = o.name;
    if (!o.tagId().untagged()) j["tag"] = o.tag();
    if (o.layer != 0) j["layer"] = o.layer;
    if (!o.activeSelf()) j["active"] = false;
    const Transform& t = o.transform();
    // Only values that differ from the defaults are written, so an object at the local origin,
    // unrotated and with scale one, has none of these three keys.
    if (!(t.localPosition() == Vector3::zero())) j["position"] = detail::JsonWriter::Vec3(t.localPosition());
    if (!(t.localRotation() == Quaternion::identity())) j["rotation"] = detail::JsonWriter::Euler(t.localRotation());
    if (!(t.localScale() == Vector3::one())) j["scale"] = detail::JsonWriter::Vec3(t.localScale());
    Json comps = Json::array();
    for (auto& c : o.components()) {
        // The transform is one of the components, but its values are already written as position,
        // rotation and scale.
        if (c->destroyRequested() || c.get() == &t) continue;
        Json cj = Json::object();
        cj["type"] = c->TypeName();
        if (auto it = namer.ids.find(c.get()); it != namer.ids.end()) cj["id"] = it->second;
        if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && !b->enabled()) cj["enabled"] = false;
        detail::JsonWriter w(namer);
        w.Write(*c, cj);
        comps.push_back(std::move(cj));
    }
    if (!comps.empty()) j["components"] = std::move(comps);
    Json children = Json::array();
    for (Transform* ch : t.children())
        if (!ch->sceneObject().destroyRequested()) children.push_back(WriteObject(ch->sceneObject(), namer));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}
}  // namespace

std::string DumpObject(const Object& object, bool pretty) {
    Json j;
    Object& o = const_cast<Object&>(object);  // Reflect is shared with loading; writing reads only
    if (auto* so = dynamic_cast<SceneObject*>(&o)) {
        std::vector<const SceneObject*> objects;
        std::vector<const Component*> comps;
        Collect(*so, objects, comps);
        std::unordered_set<const Object*> inside(objects.begin(), objects.end());
        inside.insert(comps.begin(), comps.end());
        detail::RefCollector refs;
        for (const Component* c : comps) const_cast<Component*>(c)->Reflect(refs);
        HierarchyNamer namer;
        for (const Object* t : refs.targets) {
            // The same mapping as in HierarchyNamer::Name; without it here, that lookup would find
            // no id for a transform target.
            if (auto* tr = dynamic_cast<const Transform*>(t)) t = &tr->sceneObject();
            if (inside.count(t) && !namer.ids.count(t)) {
                // Ids follow the hierarchy order of the targets so that dumps are stable.
                size_t index = 0;
                // The search below ends because t is in `inside`, which holds exactly the contents
                // of these two lists.
                bool isObject = dynamic_cast<const SceneObject*>(t) != nullptr;
                if (isObject) {
                    while (objects[index] != t) ++index;
                } else {
                    while (comps[index] != t) ++index;
                }
                std::string id(1, isObject ? 'o' : 'c');
                // The third object becomes "o3". Component numbers count the transforms in the
                // list too.
                id += std::to_string(index + 1);
                namer.ids[t] = std::move(id);
            }
        }
        j = WriteObject(*so, namer);
    } else {
        j = Json::object();
        j["type"] = o.TypeName();
        ExternalNamer namer;
        detail::JsonWriter w(namer);
        w.Write(o, j);
    }
    return pretty ? j.dump(2) : j.dump();
}

}  // namespace engine
