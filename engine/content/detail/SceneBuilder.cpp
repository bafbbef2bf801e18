/*
 * Turns the parsed JSON of a scene or template into live objects in two passes. BuildScene and
 * BuildTemplate walk the document through BuildObject, which creates the objects, records their
 * ids in ids_ and queues a Pending entry for each component. ReadPending then fills in the
 * component fields, with this builder resolving the references; ids_ is complete by then, so a
 * field can name something that comes later in the file. Pending entries point into the document,
 * so it must stay unchanged until ReadPending is done. Mistakes found here end the build with a
 * ContentError.
 */
#include "engine/content/detail/SceneBuilder.h"

#include "engine/content/Content.h"
#include "engine/core/WorldAccess.h"

namespace engine::detail {

namespace {
// Keys of a component entry that AddComponents has already consumed when the fields are read. An
// override picks its component by the key it stands under, so there only "enabled" is taken
// beforehand.
const std::vector<std::string> kComponentReserved = {"type", "id", "enabled"};
const std::vector<std::string> kOverrideReserved = {"enabled"};


// A path given in a reference: problems with the path itself belong to the referencing field.
std::string CheckedPath(const std::string& path) {
    std::string norm;
    try {
        norm = Content::NormalizePath(path);
    } catch (const ContentError& e) {
        // Only the problem text is kept, because this function doesn't know who holds the
        // reference. BuildInstance catches the error and adds its own location.
        throw ContentError("", "", "", e.problem());
    }
    if (!Content::Exists(norm)) throw ContentError("", "", "", "dangling reference: no file \"" + norm + "\" under the content root");
    return norm;
}
}  // namespace

void SceneBuilder::Fail(const std::string& path, const std::string& field, const std::string& problem) const {
    throw ContentError(ctx_.file, path, field, problem);
}

// Finds objects and components alike, since both share ids_; an unknown id gives null, not an
// error. Ids inside an instanced template are not found here, as only the instance's own "id" is
// added.
Object* SceneBuilder::FindLocal(const std::string& id) {
    auto it = ids_.find(id);
    return it == ids_.end() ? nullptr : it->second;
}

Object* SceneBuilder::LoadAsset(const std::string& path) { return db_.LoadAsset(CheckedPath(path)); }
Object* SceneBuilder::LoadTemplate(const std::string& path) { return db_.LoadTemplate(CheckedPath(path)); }

void SceneBuilder::BuildScene(const Json& doc, Transform& holder, std::vector<SceneObject*>& roots) {
    if (!doc.is_object()) Fail("", "", "expected a scene object {\"objects\": [...]}, got " + JsonTypeName(doc));
    for (auto& [key, value] : doc.items())
        if (key != "objects") Fail("", key, "unknown key (a scene file has only \"objects\")");
    auto it = doc.find("objects");
    if (it == doc.end()) return;  // an empty scene
    if (!it->is_array()) Fail("", "objects", "expected an array of objects, got " + JsonTypeName(*it));
    for (size_t i = 0; i < it->size(); ++i)
        roots.push_back(BuildObject((*it)[i], holder, "objects[" + std::to_string(i) + "]", 1));
    // Fields wait until the last root exists; reading them after each root would break references
    // to later roots.
    ReadPending();
}

SceneObject* SceneBuilder::BuildTemplate(const Json& doc, Transform& holder) {
    if (!doc.is_object()) Fail("", "", "expected a template object {\"root\": {...}}, got " + JsonTypeName(doc));
    for (auto& [key, value] : doc.items())
        if (key != "root") Fail("", key, "unknown key (a template file has only \"root\")");
    auto it = doc.find("root");
    if (it == doc.end()) Fail("", "root", "a template needs a \"root\" object");
    SceneObject* root = BuildObject(*it, holder, "root", 1);
    ReadPending();
    return root;
}

void SceneBuilder::AddId(const Json& id, Object* o, const std::string& path, const std::string& field) {
    if (!id.is_string() || id.get_ref<const std::string&>().empty()) Fail(path, field, "an id is a non-empty string");
    // emplace leaves an existing entry alone and returns false, which is how a duplicate shows. A
    // component can't reuse the id of an object either.
    if (!ids_.emplace(id.get<std::string>(), o).second) Fail(path, field, "the id \"" + id.get<std::string>() + "\" is used twice in this file");
}

// Tries one key against the properties shared by objects, template instances and overrides. False
// lets the caller word its own unknown-key error, while a known key with a bad value throws.
// fieldPrefix goes in front of the key in error messages and is empty for an object's own keys.
bool SceneBuilder::ApplyCommon(const std::string& key, const Json& v, SceneObject& o, const std::string& path,
                               const std::string& fieldPrefix) {
    const std::string field = fieldPrefix + key;
    auto floats3 = [&](Vector3& out) {
        // All three entries are checked before out is written, so a bad vector changes nothing.
        if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            Fail(path, field, "expected an array of 3 numbers, got " + JsonTypeName(v));
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    };
    Vector3 x;
    if (key == "name") {
        if (!v.is_string()) Fail(path, field, "expected a string, got " + JsonTypeName(v));
        o.name = v.get<std::string>();
    } else if (key == "tag") {
        if (!v.is_string()) Fail(path, field, "expected a string, got " + JsonTypeName(v));
        o.SetTag(v.get<std::string>());
    } else if (key == "layer") {
        // The range is tested on 64 bits before narrowing: 4294967297 would become 1 as a 32-bit
        // int and pass.
        if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 31)
            Fail(path, field, "expected a layer number from 0 to 31");
        o.layer = v.get<int>();
    } else if (key == "active") {
        // Reached only for inner objects of a template. The other callers hold back the flag of
        // the object being built and set it last.
        if (!v.is_boolean()) Fail(path, field, "expected true or false, got " + JsonTypeName(v));
        o.SetActive(v.get<bool>());
    } else if (key == "position") {
        floats3(x);
        o.transform().SetLocalPosition(x);
    } else if (key == "rotation") {
        floats3(x);
        o.transform().SetLocalEulerAngles(x);
    } else if (key == "scale") {
        floats3(x);
        o.transform().SetLocalScale(x);
    } else {
        return false;
    }
    return true;
}

void SceneBuilder::ReadEnabled(const Json& c, Component& comp, const std::string& path, const std::string& field) {
    auto it = c.find("enabled");
    // Without the key the component keeps its state, which for an override is what the template
    // gave it.
    if (it == c.end()) return;
    auto* b = dynamic_cast<Behaviour*>(&comp);
    if (!b) Fail(path, field, "only behaviours have \"enabled\"; " + comp.TypeName() + " is not one");
    if (!it->is_boolean()) Fail(path, field, "expected true or false, got " + JsonTypeName(*it));
    b->SetEnabled(it->get<bool>());
}

SceneObject* SceneBuilder::BuildObject(const Json& j, Transform& parent, const std::string& where, int depth) {
    if (!j.is_object()) Fail(path_, where, "expected an object, got " + JsonTypeName(j));
    if (depth > kMaxNesting)
        Fail(path_, where, "objects are nested more than " + std::to_string(kMaxNesting) + " levels deep");
    // One path buffer for the whole walk: rebuilding the path at every level costs the square of
    // the depth.
    const size_t parentLength = path_.size();
    // Cuts path_ back on every way out, including the return through BuildInstance and a thrown
    // error, so the next sibling starts from the right prefix.
    struct Restore {
        std::string& path;
        size_t length;
        ~Restore() { path.resize(length); }
    } restore{path_, parentLength};
    if (!path_.empty()) path_ += '/';
    // A name that isn't a string gets the default here and is rejected by ApplyCommon once the key
    // loop reaches it.
    if (auto it = j.find("name"); it != j.end() && it->is_string())
        path_ += it->get_ref<const std::string&>();
    else
        path_ += "New Object";
    // An alias, not a copy: building a child changes it, and the child's Restore puts it back
    // before it is used here again.
    const std::string& path = path_;
    // Under the parent path A/B (length 3), an object C makes the path A/B/C, and the text from
    // position 4 is C. At the top there is no slash to skip.
    const std::string name = path_.substr(parentLength ? parentLength + 1 : 0);
    if (j.contains("template")) return BuildInstance(j, parent, path);

    SceneObject* o = engine::CreateObject(engine::CurrentWorld(), name, parent.sceneObject().scene());
    o->transform().SetParent(&parent, false);
    const Json* components = nullptr;
    const Json* children = nullptr;
    bool active = true;
    // Components and children are only noted in this loop and built after it, so the order of the
    // keys in the file doesn't matter.
    for (auto& [key, value] : j.items()) {
        if (key == "id")
            AddId(value, o, path, "id");
        else if (key == "components")
            components = &value;
        else if (key == "children")
            children = &value;
        else if (key == "active") {
            if (!value.is_boolean()) Fail(path, key, "expected true or false, got " + JsonTypeName(value));
            active = value.get<bool>();
        } else if (!ApplyCommon(key, value, *o, path, ""))
            Fail(path, key, "unknown key of an object");
    }
    if (components) AddComponents(*components, *o, path);
    if (children) {
        if (!children->is_array()) Fail(path, "children", "expected an array of objects, got " + JsonTypeName(*children));
        for (size_t i = 0; i < children->size(); ++i)
            BuildObject((*children)[i], o->transform(), "children[" + std::to_string(i) + "]", depth + 1);
    }
    if (!active) o->SetActive(false);
    return o;
}

void SceneBuilder::AddComponents(const Json& list, SceneObject& o, const std::string& path) {
    if (!list.is_array()) Fail(path, "components", "expected an array of components, got " + JsonTypeName(list));
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        const std::string where = "components[" + std::to_string(i) + "]";
        if (!c.is_object()) Fail(path, where, "expected an object, got " + JsonTypeName(c));
        auto t = c.find("type");
        if (t == c.end() || !t->is_string()) Fail(path, where + ".type", "a component needs its registered type name");
        const std::string& typeName = t->get_ref<const std::string&>();
        const TypeInfo* info = TypeRegistry::Instance().Find(typeName);
        if (!info) Fail(path, where + ".type", "unknown type \"" + typeName + "\"");
        if (!info->isComponent || !info->addTo) Fail(path, where + ".type", "\"" + typeName + "\" is not a component type");
        Component* comp = o.AddComponent(*info);
        if (auto id = c.find("id"); id != c.end()) AddId(*id, comp, path, where + ".id");
        ReadEnabled(c, *comp, path, typeName + ".enabled");
        // The entry keeps the address of c inside the document but its own copy of the path,
        // because path_ has moved on by the time the fields are read.
        pending_.push_back({comp, &c, path, typeName, &kComponentReserved});
    }
}

// Copies the template's hierarchy, then changes the copy in layers: first the instance's own keys,
// then the overrides. A position given both on the instance and under the empty override key ends
// up as the one from the overrides.
SceneObject* SceneBuilder::BuildInstance(const Json& j, Transform& parent, const std::string& path) {
    const Json& tp = j["template"];
    if (!tp.is_string()) Fail(path, "template", "expected a template path string, got " + JsonTypeName(tp));
    std::string norm;
    try {
        norm = CheckedPath(tp.get<std::string>());
    } catch (const ContentError& e) {
        Fail(path, "template", e.problem());
    }
    const AssetDatabase::TemplateRecord& tmpl = db_.LoadTemplateRecord(norm);
    std::vector<SceneObject*> copies;
    copier_.Copy({tmpl.root}, nullptr, &parent, copies);
    SceneObject* root = copies.front();
    // Starts from the template's own flag, which "active" on the instance and then the root's
    // override may replace. With true, false and true in those three places, the instance ends up
    // active.
    bool active = root->activeSelf();
    root->SetActive(false);  // nothing wakes in the holder anyway; applied last like other objects
    for (auto& [key, value] : j.items()) {
        if (key == "template" || key == "overrides") continue;
        if (key == "id")
            AddId(value, root, path, "id");
        else if (key == "active") {
            if (!value.is_boolean()) Fail(path, key, "expected true or false, got " + JsonTypeName(value));
            active = value.get<bool>();
        } else if (!ApplyCommon(key, value, *root, path, ""))
            Fail(path, key, "unknown key of a template instance (components and children are changed through \"overrides\")");
    }
    if (auto ov = j.find("overrides"); ov != j.end()) ApplyOverrides(*ov, *root, tmpl, path, active);
    root->SetActive(active);
    return root;
}

void SceneBuilder::ApplyOverrides(const Json& overrides, SceneObject& root, const AssetDatabase::TemplateRecord& tmpl,
                                  const std::string& path, bool& rootActive) {
    if (!overrides.is_object()) Fail(path, "overrides", "expected an object keyed by object path, got " + JsonTypeName(overrides));
    for (auto& [objPath, ov] : overrides.items()) {
        const std::string field = "overrides[\"" + objPath + "\"]";
        SceneObject* target = &root;
        // An empty key means the instance's root; other keys are paths below it.
        if (!objPath.empty()) {
            Transform* t = root.transform().Find(objPath);
            if (!t) Fail(path, field, "the template \"" + tmpl.path + "\" has no object at \"" + objPath + "\"");
            target = &t->sceneObject();
        }
        // For an instance at Level/Door, the key Frame/Hinge is reported as
        // Level/Door/Frame/Hinge.
        const std::string targetPath = objPath.empty() ? path : path + "/" + objPath;
        if (!ov.is_object()) Fail(path, field, "expected an object of changes, got " + JsonTypeName(ov));
        for (auto& [key, value] : ov.items()) {
            if (key == "active" && target == &root) {
                if (!value.is_boolean()) Fail(path, field + "." + key, "expected true or false, got " + JsonTypeName(value));
                rootActive = value.get<bool>();  // applied last by the caller
                continue;
            }
            if (key != "components") {
                if (!ApplyCommon(key, value, *target, targetPath, field + ".")) Fail(targetPath, field + "." + key, "unknown key of an override");
                continue;
            }
            if (!value.is_object()) Fail(targetPath, field + ".components", "expected an object keyed by component type or id");
            for (auto& [compKey, fields] : value.items()) {
                Component* comp = nullptr;
                // The key is tried as a template id first. tmpl.ids refers to the template's own
                // component, so CopyOf is needed to reach the copy; writing to the original would
                // change the template itself. An id that belongs to an object fails the cast and
                // falls through to the search by type.
                if (auto id = tmpl.ids.find(compKey); id != tmpl.ids.end())
                    comp = dynamic_cast<Component*>(copier_.CopyOf(id->second));
                if (!comp)
                    for (auto& c : target->components())
                        if (c->TypeName() == compKey) {
                            comp = c.get();
                            break;
                        }
                if (!comp) Fail(targetPath, field + ".components." + compKey, "no component of this type or id on the object");
                if (!fields.is_object()) Fail(targetPath, compKey, "expected an object of fields, got " + JsonTypeName(fields));
                ReadEnabled(fields, *comp, targetPath, comp->TypeName() + ".enabled");
                pending_.push_back({comp, &fields, targetPath, comp->TypeName(), &kOverrideReserved});
            }
        }
    }
}

void SceneBuilder::ReadPending() {
    // Entries are read in the order they were queued. The resolver methods can run during this
    // loop and must not add to pending_, since growing the vector would invalidate the iteration.
    for (Pending& p : pending_) {
        ReadContext ctx{ctx_.file, p.objectPath};
        JsonReader reader(ctx, this, p.prefix, *p.reserved);
        reader.Read(*p.fields, *p.target);
    }
    pending_.clear();
}

}  // namespace engine::detail
