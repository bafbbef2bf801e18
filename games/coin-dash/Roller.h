#pragma once
// The player's ball. It follows the game panel's floating joystick (in a window the arrow keys and
// a gamepad drive the same stick), speeds up and slows down smoothly, rolls across the floor and
// stays inside the level's walls. It moves only while the level is being played.

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {
class FloatingJoystick;
}

namespace coindash {

class Roller : public engine::Behaviour {
public:
    float maxSpeed = 7.0f;       // world units a second at full deflection
    float acceleration = 20.0f;  // how quickly the speed follows the stick, units a second squared
    float radius = 0.5f;         // the ball's, for the walls and the rolling look
    // The floor's half size along x and z, centred on the world's origin.
    engine::Vector2 halfExtent{10.0f, 10.0f};
    // The visual that spins as the ball rolls (optional); the roller itself keeps its heading.
    engine::Ref<engine::Transform> ball;

    void Reflect(engine::FieldVisitor& v) override;
    void Update() override;

    // Starts and stops the ball (level start; win or loss).
    void SetPlaying(bool playing);
    bool playing() const { return playing_; }
    engine::Vector3 velocity() const { return velocity_; }

    // One step of the motion rule, without the scene: the next velocity and position for a stick
    // deflection, kept inside the walls (a wall stops the speed into it).
    struct Motion {
        engine::Vector3 position;
        engine::Vector3 velocity;
    };
    Motion Step(Motion now, engine::Vector2 stick, float dt) const;

    // The game panel's joystick, or nullptr before the menus exist.
    static engine::FloatingJoystick* Stick();

private:
    engine::Vector3 velocity_;
    bool playing_ = false;
};

}  // namespace coindash
