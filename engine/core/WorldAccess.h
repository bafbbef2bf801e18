#pragma once
// What most code reaches of a World (the current one, its clocks, random generator, scenes and
// objects), as free functions on a forward-declared World. Code that includes this instead of
// World.h does not recompile when the runtime's internals change. Each one is the World member of
// the same meaning.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class RandomGenerator;
class Scene;
class SceneObject;
class Tag;
class World;
struct TimeState;

// The current World: World::Get(), which throws std::logic_error when none exists.
World& CurrentWorld();
// The current World or nullptr: World::Current().
World* CurrentWorldOrNull();

TimeState& TimeOf(World& world);
const TimeState& TimeOf(const World& world);
RandomGenerator& RandomOf(World& world);
bool IsQuitting(const World& world);

const std::vector<std::unique_ptr<Scene>>& ScenesOf(const World& world);
Scene* FindScene(const World& world, const std::string& nameOrPath);
Scene* ActiveScene(const World& world);
void SetActiveScene(World& world, Scene* scene);

// While a batch is open, new behaviours wait for Awake and OnEnable until the outermost one closes.
void BeginAwakeBatch(World& world);
void EndAwakeBatch(World& world);

SceneObject* CreateObject(World& world, std::string name, Scene* scene = nullptr);
void DestroyImmediate(World& world, SceneObject* o);
// Active objects only.
SceneObject* FindWithTag(const World& world, const std::string& tag);
SceneObject* FindWithTag(const World& world, Tag tag);
std::vector<SceneObject*> FindGameObjectsWithTag(const World& world, const std::string& tag);
std::vector<SceneObject*> FindGameObjectsWithTag(const World& world, Tag tag);

}  // namespace engine
