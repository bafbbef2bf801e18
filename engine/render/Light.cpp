/*
 * Passes the light's settings to a field visitor after the Behaviour ones, and keeps the light
 * listed in its world's RenderScene from OnEnable until OnDisable.
 */
#include "engine/render/Light.h"

#include "engine/render/RenderScene.h"

namespace engine {

void Light::Reflect(FieldVisitor& v) {
    Behaviour::Reflect(v);
    v.Field("kind", kind);
    v.Field("color", color);
    v.Field("intensity", intensity);
    v.Field("shadows", shadows);
}

void Light::OnEnable() {
    if (Scene* s = sceneObject().scene()) RenderScene::Get(s->world()).Add(this);
}

void Light::OnDisable() {
    if (Scene* s = sceneObject().scene())
        if (RenderScene* rs = RenderScene::Find(s->world())) rs->Remove(this);
}

}  // namespace engine
