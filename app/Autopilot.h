#pragma once
// The autopilot in the player's seat. It reads the arena the way a person reads the screen
// (islands, bridges and who owns their steps, castles and their hit points, the bricks lying on
// the own grid, where the enemies are and what they carry) and answers with the one input a
// person has: the on-screen joystick's axes. The game's rules therefore see exactly what they
// would see from a finger.
//
// What it does, in order of preference, each time it has to choose:
//   - carrying enough to open the bridge and bring an enemy castle down: attack it;
//   - the own castle low and bricks on the back: heal at the pad;
//   - carrying enough for a useful trip (or as much as is worth waiting for): attack anyway;
//   - otherwise collect the nearest bricks of the own grid, keeping away from enemies that
//     would knock it down.
// It walks straight lines on islands, steering round water, lava and solid blocks with a few
// floor probes ahead, and crosses bridges along their axis. A leg that makes no progress is
// given up (a short step back, then a new plan with that brick or bridge left out for a while),
// and a watchdog re-plans when nothing at all has happened for a while, so it is never stuck.
//
// Per-frame work allocates nothing: the level's pieces are gathered once per level into
// reserved tables.

#include <array>
#include <optional>
#include <string_view>
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Collider;
class FloatingJoystick;
class Transform;
class World;
}  // namespace engine
class BackpackController;
class BridgeControl;
class ButtonController;
class CastleController;
class CollectableHolder;
class PlayerMovement;

namespace app {

class Autopilot {
public:
    enum class Goal { Idle, Collect, Attack, Heal, Return };

    struct Tuning {
        // Heal when the own castle is below this share of its full hit points.
        float healBelow = 0.5f;
        // Bricks worth carrying before setting off, and the most worth waiting for.
        int minCarry = 10;
        int maxCarry = 60;
        // A moving leg that has not come this much closer in this long is given up.
        float stuckDistance = 0.25f;
        float stuckSeconds = 1.5f;
        // Nothing gained, laid, thrown or travelled in this long: start over.
        float idleSeconds = 8.0f;
        // How long a brick spot or a bridge that could not be reached is left out.
        float avoidSeconds = 6.0f;
        // Enemies at least as well stacked as the player are kept this far away.
        float threatRadius = 2.2f;
        // Seconds between two looks at the screen; the stick stays as it was in between.
        float reactSeconds = 0.0f;
        // How far (degrees) the heading wanders off the wanted one on the islands.
        float wanderDegrees = 0.0f;
        // Now and then it stops to look around: on average every pauseEvery seconds, for
        // pauseSeconds (0: never).
        float pauseEvery = 0.0f;
        float pauseSeconds = 0.0f;

        // The skills of --skill: a first-time player, the usual opponent, the best it can do.
        static Tuning Novice();
        static Tuning Fair() { return {}; }
        static Tuning Strong();
        // nullopt for an unknown name.
        static std::optional<Tuning> ForSkill(std::string_view name);
    };

    explicit Autopilot(engine::World& world);
    Autopilot(engine::World& world, const Tuning& tuning);

    // Reads the arena and sets the joystick for the coming frame. Call once per frame, before
    // the world's frame.
    void Update();
    // Forgets the level (a new one is loading); the next Update gathers it again.
    void Reset();
    // Lets go of the stick.
    void Release() { Write({}); }

    Goal goal() const { return goal_; }
    static const char* GoalName(Goal g);
    // How many times a leg was given up or the watchdog fired (tests and traces read it).
    int replans() const { return replans_; }
    // The axes written last (x: world right, y: world forward).
    engine::Vector2 lastInput() const { return input_; }
    // How many times the stick was set (a recording notes the frames that set it).
    int64_t writes() const { return writes_; }
    // The bridge the current plan crosses next, or nullptr.
    const BridgeControl* plannedBridge() const;

private:
    struct Island {
        engine::Ref<engine::Collider> floor;
        int team = -1;  // 0 the player's, 1-3 Enemy1-Enemy3, -1 unknown
    };
    struct Bridge {
        engine::Ref<BridgeControl> control;
        engine::Vector3 end[2];
        int island[2] = {-1, -1};
        float avoidUntil = 0;
    };
    struct Castle {
        engine::Ref<CastleController> castle;
        int island = -1;
        int team = -1;
    };
    struct Enemy {
        engine::Ref<BackpackController> backpack;
    };
    struct Spot {
        engine::Ref<CollectableHolder> holder;
        float avoidUntil = 0;
    };
    enum class LegKind : uint8_t { Walk, Cross, Hold };
    struct Leg {
        LegKind kind = LegKind::Walk;
        engine::Vector3 point;
        engine::Vector3 from;  // Cross: the near end
        int bridge = -1;
        float arrive = 0.35f;
    };
    enum class Ground : uint8_t { Floor, Water, Lava, Blocked };

    bool Gather();
    void Decide();
    void Choose();
    bool PlanTo(engine::Vector3 point, int island, LegKind lastKind, float arrive);
    bool PlanHome();
    void PlanCollect();
    void Drive();
    void Steer(engine::Vector3 desired, bool probe);
    // Collecting: the brick of the spot being walked to is still there to pick up.
    bool BrickStillLies() const;
    void GiveUpLeg();
    void Write(engine::Vector2 axes);

    int IslandAt(engine::Vector3 p, float margin = 0) const;
    int NearestBridge(engine::Vector3 p, float* distance) const;
    int BridgeNeed(int bridge) const;
    int CastleHitsLeft(const Castle& c) const;
    engine::Vector3 TowerPoint(const Castle& c, int bridge) const;
    int PathFirstBridge(int from, int to, int* hops) const;
    Ground Probe(engine::Vector3 p) const;
    bool Safe(engine::Vector3 from, engine::Vector3 dir) const;
    // Half the distance the character runs in one frame (at the last frame's length).
    float HalfFrameRun() const;
    bool Threatened(engine::Vector3 p) const;
    int Bricks() const;
    float Now() const;

    engine::World& world_;
    Tuning tuning_;
    engine::Ref<PlayerMovement> player_;
    engine::Ref<engine::FloatingJoystick> joystick_;
    engine::Ref<BackpackController> backpack_;
    engine::Ref<CastleController> ownCastle_;
    engine::Ref<ButtonController> healPad_;
    int homeIsland_ = -1;
    std::vector<Island> islands_;
    std::vector<Bridge> bridges_;
    std::vector<Castle> castles_;
    std::vector<Enemy> enemies_;
    std::vector<Spot> spots_;

    Goal goal_ = Goal::Idle;
    int targetCastle_ = -1;
    int targetSpot_ = -1;
    int collectTarget_ = 10;
    float lastChoice_ = 0;
    std::array<Leg, 8> legs_{};
    int legCount_ = 0;
    int legIndex_ = 0;
    bool wasDown_ = false;
    bool gathered_ = false;

    // No-progress bookkeeping for the current leg.
    float legBest_ = 0;
    float legSince_ = 0;
    // Backing off after a given-up leg, until this time.
    float backOffUntil_ = 0;
    engine::Vector3 backOffDir_;
    // The watchdog's view of the last thing that happened.
    float lastProgress_ = 0;
    int lastBricks_ = 0;
    engine::Vector3 lastSpot_;

    int replans_ = 0;
    int64_t writes_ = 0;
    engine::Vector2 input_;
    // Skill: when it next looks, the wandering offset of its heading, when it next pauses.
    float nextLook_ = 0;
    float wander_ = 0;
    float nextPause_ = -1;
    float pauseUntil_ = 0;
};

}  // namespace app
