#pragma once
// Destroying objects and components of the current World without the whole runtime header: the
// same as World::Get().Destroy / DestroyImmediate (deferred to the end of the frame, or at once).

namespace engine {

class Component;
class SceneObject;

void Destroy(SceneObject* o);
void Destroy(Component* c);
void DestroyImmediate(SceneObject* o);
void DestroyImmediate(Component* c);

}  // namespace engine
