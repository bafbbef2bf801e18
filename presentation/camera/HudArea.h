#pragma once
// Marks a piece of the heads-up display that the arena cameras keep the arena out of: the level
// badge and bar along the top, the shop's cards, the start hint. Each piece belongs to one edge of
// the screen, the one it is drawn along; Nearest picks whichever edge its rectangle is closest to
// now (for a piece whose layout moves with the screen's shape).

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Subsystem.h"

class HudArea : public engine::Behaviour {
public:
    enum class Edge { Top, Bottom, Left, Right, Nearest };

    Edge edge = Edge::Nearest;

    void Reflect(engine::FieldVisitor& v) override;

    // The piece's rectangle on the screen (pixels, bottom-left origin) and the edge it sits on for
    // a screen of that size; false while it has no rectangle or is not shown.
    bool Area(float screenWidth, float screenHeight, engine::Rect& rect, Edge& on) const;

    // Every enabled piece of the current world.
    static const std::vector<HudArea*>& All();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// What the HUD leaves of the screen: the screen less a band along each edge, each band as deep as
// the deepest piece on that edge. The list holds the pieces' own rectangles, with their edges.
struct HudLayout {
    struct Piece {
        engine::Rect rect;
        HudArea::Edge edge;
    };
    std::vector<Piece> pieces;
    engine::Rect free;

    static HudLayout Measure(float screenWidth, float screenHeight);
    // The same into `out`, reusing its storage (for a caller that measures every frame).
    static void Measure(float screenWidth, float screenHeight, HudLayout& out);
};

// The enabled pieces, kept per world.
class HudAreaRegistry final : public engine::Subsystem {
public:
    explicit HudAreaRegistry(engine::World&) {}
    std::vector<HudArea*> areas;
};
