/*
 * Makes copies of live hierarchies and template roots, with every entry point ending in
 * CopyAndPlace. That function leases a copier, builds the copy without a parent in the active
 * scene, then names, places and parents it, all inside one Awake batch, so callbacks first see the
 * finished result. The lease outlasts the batch, which is why an Awake that instantiates again
 * gets a different copier.
 */
#include "engine/content/Instantiate.h"

#include <memory>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/content/detail/HierarchyCopier.h"
#include "engine/core/Destroy.h"
#include "engine/core/WorldAccess.h"

namespace engine {

namespace {
// Copiers keep their buffers between copies; a copy started from an Awake of another copy takes
// its own.
std::vector<std::unique_ptr<detail::HierarchyCopier>>& FreeCopiers() {
    static std::vector<std::unique_ptr<detail::HierarchyCopier>> free;
    return free;
}

struct Lease {
    std::unique_ptr<detail::HierarchyCopier> copier;
    Lease() {
        auto& f = FreeCopiers();
        if (f.empty()) {
            copier = std::make_unique<detail::HierarchyCopier>();
        } else {
            copier = std::move(f.back());
            f.pop_back();
        }
    }
    // Runs on a throw as well, so the copier goes back either way. The pool grows to the largest
    // number of copies in progress at once.
    ~Lease() { FreeCopiers().push_back(std::move(copier)); }
};

struct Placement {
    enum Kind { Original, Local, KeepWorld, At } kind;
    Vector3 position;
    Quaternion rotation;
};

// Copies `original`, places the copy, and returns it with `want` mapped to its copy.
SceneObject* CopyAndPlace(const SceneObject& original, Transform* parent, Placement place, const Object* want, Object** wantCopy) {
    World& w = CurrentWorld();
    Lease lease;
    thread_local std::vector<SceneObject*> copies;
    copies.clear();
    BeginAwakeBatch(w);
    SceneObject* copy = nullptr;
    try {
        lease.copier->Copy({&original}, ActiveScene(w), nullptr, copies);
        // Taken out before the batch ends: an Awake that instantiates clears this same
        // thread_local vector.
        copy = copies.front();
        copy->name = original.name + "(Clone)";
        Transform& t = copy->transform();
        const Transform& ot = original.transform();
        switch (place.kind) {
            case Placement::Original:
                // World pose, since the copied values are local: for an original at local x 2
                // under an unrotated, unscaled parent at x 10, the copy goes to x 12.
                t.SetPositionAndRotation(ot.position(), ot.rotation());
                if (parent) t.SetParent(parent, true);
                break;
            case Placement::Local:
                if (parent) t.SetParent(parent, false);
                break;
            case Placement::KeepWorld:
                // Set while the copy has no parent, when local and world values agree, so that
                // SetParent can then preserve them. A scale of 2 under a parent of scale 3 is
                // entered as 6.
                t.SetPositionAndRotation(ot.position(), ot.rotation());
                t.SetLocalScale(ot.lossyScale());
                if (parent) t.SetParent(parent, true);
                break;
            case Placement::At:
                // Parent first here: attaching with false keeps local values, so a position of x 5
                // set beforehand would end at x 15 under a parent at x 10.
                if (parent) t.SetParent(parent, false);
                t.SetPositionAndRotation(place.position, place.rotation);
                break;
        }
        if (wantCopy) *wantCopy = lease.copier->CopyOf(want);
    } catch (...) {
        // copy is still null when Copy itself threw. The batch has to be closed on this path too,
        // or it would stay open after the error.
        if (copy) DestroyImmediate(w, copy);
        EndAwakeBatch(w);
        throw;
    }
    EndAwakeBatch(w);
    return copy;
}
}  // namespace

SceneObject* Instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
    Placement p{parent ? (worldPositionStays ? Placement::KeepWorld : Placement::Local) : Placement::Original, {}, {}};
    return CopyAndPlace(original, parent, p, nullptr, nullptr);
}

SceneObject* Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
    return CopyAndPlace(original, parent, {Placement::At, position, rotation}, nullptr, nullptr);
}

Component* InstantiateComponent(const Component& original, Transform* parent) {
    // Ends up null when the component is already marked for destruction, since the copier leaves
    // such components out; the object is copied all the same.
    Object* found = nullptr;
    CopyAndPlace(original.sceneObject(), parent, {parent ? Placement::Local : Placement::Original, {}, {}}, &original, &found);
    return static_cast<Component*>(found);
}

Component* InstantiateComponent(const Component& original, Vector3 position, Quaternion rotation, Transform* parent) {
    Object* found = nullptr;
    CopyAndPlace(original.sceneObject(), parent, {Placement::At, position, rotation}, &original, &found);
    return static_cast<Component*>(found);
}

SceneObject* InstantiateTemplate(const std::string& path, Transform* parent) {
    return Instantiate(*AssetDatabase::Get().LoadTemplate(path), parent);
}

SceneObject* InstantiateTemplate(const std::string& path, Vector3 position, Quaternion rotation, Transform* parent) {
    return Instantiate(*AssetDatabase::Get().LoadTemplate(path), position, rotation, parent);
}

}  // namespace engine
