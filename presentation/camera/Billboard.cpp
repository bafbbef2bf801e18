/*
 * Moves the object over its target first and turns it second, since the look-at point is built
 * from the new position.
 */
#include "presentation/camera/Billboard.h"

void Billboard::Reflect(engine::FieldVisitor& v) {
    QXMonoBehaviour::Reflect(v);
    v.Field("Cam", Cam);
    v.Field("Parentscaler", Parentscaler);
}

engine::Camera* Billboard::_Cam() {
    if (!Cam) Cam = engine::Camera::main();
    return Cam.get();
}

void Billboard::OnSceneLoadComplete() {
    if (sceneObject().activeInHierarchy()) transform().SetParent(nullptr, true);
    if (!Cam) Cam = engine::Camera::main();
}

void Billboard::LateUpdate() {
    engine::Transform& t = transform();
    if (engine::Transform* over = Parentscaler.get()) t.SetPosition(over->position() + kHover);
    // Looking along the camera's forward, not at the camera, keeps the label parallel to the
    // screen.
    if (engine::Camera* cam = _Cam()) t.LookAt(t.position() + cam->transform().forward());
}
