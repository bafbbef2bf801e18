#pragma once
// Lays the upgrade shop's cards out for the screen's shape: on a wide screen as authored (a column
// at the side), on a tall one as a row along the bottom edge, so that on a narrow screen the cards
// leave the arena's width free. On the panel object; its direct children are the cards.

#include <vector>

#include "engine/core/Behaviour.h"

namespace QX::GameMechanics::IncrementalIdle {

class ShopLayout : public engine::Behaviour {
public:
    float rowMargin = 60.0f;  // canvas units between the row and the bottom edge
    float gap = 20.0f;        // canvas units between two cards of the row

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    // Lays the cards out for a screen of that size now.
    void Layout(int screenWidth, int screenHeight);
    bool portrait() const { return state_ == 1; }

private:
    struct Place {
        engine::Vector2 anchorMin, anchorMax, position, size;
    };
    Place column_;
    std::vector<engine::Vector2> cards_;
    int state_ = -1;  // -1 not laid out yet, 0 column, 1 row
};

}  // namespace QX::GameMechanics::IncrementalIdle
