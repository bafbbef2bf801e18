#pragma once
// The loading transition: Appear closes the iris over appearTime, Disappear opens it over
// disappearTime. It never fades or hides its own object.

#include "menus/LooneyToonsScript.h"
#include "menus/PanelManager.h"

class LoadingPanel : public PanelManager {
public:
    engine::Ref<LooneyToonsScript> looneyToons;

    void Reflect(engine::FieldVisitor& v) override;

    // A BoolArgs true goes on to the next level; anything else (no record, another record) restarts.
    void Appear(EventArgs* args) override;
    void Disappear() override;
    void Close() { sceneObject().SetActive(false); }
};
