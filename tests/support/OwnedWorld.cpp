/*
 * Forwards each call to the one engine::World that the wrapper creates in its constructor and
 * frees in its destructor. It keeps no state of its own beyond that pointer, so results,
 * references and failures are those of the wrapped world. Default arguments live in the header, so
 * the functions here receive every value explicitly and pass it on.
 */
#include "support/OwnedWorld.h"

#include "engine/core/World.h"

namespace test {

// The pointer is filled here and no member resets it, which is why the forwarding functions
// dereference it without a null check.
OwnedWorld::OwnedWorld() : world_(std::make_unique<engine::World>()) {}
// Defined here, where engine::World is a complete type, because unique_ptr needs the full type to
// delete it. Defaulting it in the header would not compile for users that see only the forward
// declaration.
OwnedWorld::~OwnedWorld() = default;

engine::Scene& OwnedWorld::CreateScene(std::string name, std::string path) {
    return world_->CreateScene(std::move(name), std::move(path));
}
engine::Scene* OwnedWorld::activeScene() const { return world_->activeScene(); }
void OwnedWorld::SetActiveScene(engine::Scene* s) { world_->SetActiveScene(s); }
// Returns a reference to the world's own list, not a snapshot, so a caller holding it across
// frames sees scenes come and go.
const std::vector<std::unique_ptr<engine::Scene>>& OwnedWorld::scenes() const { return world_->scenes(); }
engine::Scene* OwnedWorld::FindScene(const std::string& nameOrPath) const { return world_->FindScene(nameOrPath); }
void OwnedWorld::UnloadSceneImmediate(engine::Scene& s) { world_->UnloadSceneImmediate(s); }
engine::SceneObject* OwnedWorld::CreateObject(std::string name, engine::Scene* scene) {
    return world_->CreateObject(std::move(name), scene);
}

engine::SceneObject* OwnedWorld::Find(const std::string& name) const { return world_->Find(name); }
engine::SceneObject* OwnedWorld::FindWithTag(const std::string& tag) const { return world_->FindWithTag(tag); }
std::vector<engine::SceneObject*> OwnedWorld::FindGameObjectsWithTag(const std::string& tag) const {
    return world_->FindGameObjectsWithTag(tag);
}

void OwnedWorld::Destroy(engine::SceneObject* o) { world_->Destroy(o); }
void OwnedWorld::Destroy(engine::Component* c) { world_->Destroy(c); }
void OwnedWorld::Destroy(engine::SceneObject* o, float delay) { world_->Destroy(o, delay); }
void OwnedWorld::DestroyImmediate(engine::SceneObject* o) { world_->DestroyImmediate(o); }
void OwnedWorld::DestroyImmediate(engine::Component* c) { world_->DestroyImmediate(c); }

void OwnedWorld::Step(float realDeltaSeconds) { world_->Step(realDeltaSeconds); }
void OwnedWorld::RunFrames(int n, float dt) { world_->RunFrames(n, dt); }
// The condition is passed by reference and not kept by this wrapper, so a lambda capturing the
// caller's locals works.
bool OwnedWorld::RunUntil(const std::function<bool()>& condition, float maxSeconds, float dt) {
    return world_->RunUntil(condition, maxSeconds, dt);
}
void OwnedWorld::RunSeconds(float seconds, float dt) { world_->RunSeconds(seconds, dt); }
void OwnedWorld::Quit() { world_->Quit(); }
bool OwnedWorld::quitting() const { return world_->quitting(); }
engine::TimeState& OwnedWorld::time() { return world_->time(); }
const engine::TimeState& OwnedWorld::time() const { return world_->time(); }
engine::RandomGenerator& OwnedWorld::random() { return world_->random(); }

void OwnedWorld::BeginAwakeBatch() { world_->BeginAwakeBatch(); }
void OwnedWorld::EndAwakeBatch() { world_->EndAwakeBatch(); }
int OwnedWorld::liveRoutineCount() const { return world_->liveRoutineCount(); }
void OwnedWorld::ForEachLiveRoutine(const std::function<void(const engine::Behaviour*)>& fn) const {
    world_->ForEachLiveRoutine(fn);
}
void OwnedWorld::ForEachPendingInvoke(const std::function<void(const engine::Behaviour*, const std::string&)>& fn) const {
    world_->ForEachPendingInvoke(fn);
}

}  // namespace test
