/*
 * Builds characters from their JSON templates and drives them with a joystick whose input the test
 * sets directly. Player() creates that joystick and stores it in the fixture, so Stick() works
 * only after a Player() call and steers the player made last. Floors are made separately, and a
 * test puts one under the character before running frames.
 */
#pragma once
// A root manager, bus and pool (from the arena fixture) plus the characters' types, an island
// floor and the real character templates.

#include <string>
#include <vector>

#include "arena/ArenaEvents.h"
#include "arena/ArenaEnums.h"
#include "arena/ArenaFixture.h"
#include "characters/AiMovement.h"
#include "characters/CharactersTypes.h"
#include "characters/PlayerMovement.h"
#include "engine/content/Instantiate.h"
#include "engine/physics/BoxCollider.h"
#include "framework/events/EventRunner.h"
#include "presentation/camera/CameraZoom.h"

namespace test {

// Takes the camera's place and keeps each offset in order, so a test can check how often the view
// changed as well as the values.
class RecordingZoom : public engine::Behaviour, public SideZoom {
public:
    std::vector<float> offsets;
    void SetZoomX(float x) override { offsets.push_back(x); }
};

class CharacterTest : public ArenaTest {
protected:
    using Events = Tandrix::Managers::Events::EventRunner;

    CharacterTest() { RegisterCharactersTypes(); }

    // A flat box whose top is at y = 0.
    engine::SceneObject* Floor(const std::string& tag, engine::Vector3 centre, engine::Vector3 size = {40, 1, 40}) {
        // The box centre goes half a unit below the given point: with centre.y = 0 and height 1
        // the top is at -0.5 + 0.5 = 0, and with centre.y = -3 it is at -3.
        engine::SceneObject* f = Make(tag);
        f->transform().SetPosition(centre + engine::Vector3(0, -0.5f, 0));
        engine::BoxCollider* b = Box(f, false, tag);
        b->SetSize(size);
        return f;
    }

    engine::SceneObject* Character(const std::string& team, engine::Vector3 at = {0, 0.14f, 0}) {
        engine::SceneObject* o = engine::InstantiateTemplate("templates/characters/" + team + ".template.json");
        o->transform().SetPosition(at);
        return o;
    }

    PlayerMovement* Player(engine::Vector3 at = {0, 0.14f, 0}) {
        engine::SceneObject* o = Character("Player", at);
        joystick = Make("Joystick")->AddComponent<engine::FloatingJoystick>();
        auto* p = o->GetComponent<PlayerMovement>();
        p->joystick = joystick;
        return p;
    }

    void Stick(float h, float v) { joystick->SetExternalInput({h, v}); }

    float TypeParam(engine::SceneObject* o) {
        return o->GetComponentInChildren<engine::Animator>(true)->GetFloat("Type");
    }

    engine::FloatingJoystick* joystick = nullptr;
};

}  // namespace test
