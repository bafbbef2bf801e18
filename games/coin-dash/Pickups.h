#pragma once
// What lies on a level's floor: coins to collect and mines to keep away from. Both are plain
// markers with their look; the level's rules (CoinLevel) decide what touching them does.

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace coindash {

// Spins and bobs until it is collected, then hides.
class Coin : public engine::Behaviour {
public:
    int32_t value = 1;           // currency it brings
    float spinSpeed = 180.0f;    // degrees a second about the vertical
    float bobHeight = 0.15f;     // up and down around where it was placed
    float bobPeriod = 1.6f;      // seconds

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;

    bool collected() const { return collected_; }
    // Hides the coin; false when it was collected already.
    bool Collect();
    // Where it was placed (the bob moves it around this point).
    engine::Vector3 home() const { return home_; }

private:
    engine::Vector3 home_;
    float phase_ = 0;
    bool collected_ = false;
    bool started_ = false;
};

// Ends the run when the ball touches it. A mine with a travel glides from where it was placed to
// that offset and back, once a period, on the level's play time.
class Mine : public engine::Behaviour {
public:
    float radius = 0.6f;
    engine::Vector3 travel;  // zero: stays put
    float period = 4.0f;     // seconds for the way there and back

    void Reflect(engine::FieldVisitor& v) override;
    void Start() override;

    // Places the mine for `playSeconds` of play.
    void MoveTo(float playSeconds);
    // The centre at `playSeconds` of play.
    engine::Vector3 PositionAt(float playSeconds) const;
    engine::Vector3 home() const { return home_; }

private:
    engine::Vector3 home_;
    bool started_ = false;
};

}  // namespace coindash
