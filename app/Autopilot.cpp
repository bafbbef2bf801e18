/*
 * Turns the arena's state into joystick axes, one frame at a time. Update gathers the level when
 * needed, lets Decide check that the current goal still makes sense, then lets Drive follow the
 * plan. Choose picks a goal and PlanTo breaks it into legs, with legIndex_ marking the leg being
 * walked. Islands, bridges, castles and spots refer to one another by index into the tables Gather
 * fills, so those tables must keep their order while a plan is active. Planning compares distances
 * on the ground plane, and the stick is set through Write.
 */
#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>

#include "arena/ArenaTags.h"
#include "arena/BackpackController.h"
#include "arena/BrickPlacer.h"
#include "arena/BridgeControl.h"
#include "arena/ButtonController.h"
#include "arena/CastleController.h"
#include "arena/CollectableController.h"
#include "arena/CollectableHolder.h"
#include "arena/IngameManager.h"
#include "characters/AiMovement.h"
#include "characters/LevelLinks.h"
#include "menus/GamePanel.h"
#include "characters/PlayerMovement.h"
#include "engine/core/Random.h"
#include "engine/core/Find.h"
#include "engine/core/Time.h"
#include "engine/core/WorldAccess.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/ui/FloatingJoystick.h"

namespace app {
namespace {

using engine::Vector2;
using engine::Vector3;

// The first entry must stay the player's island: Gather compares the tag pointer with this element
// to assign team 0.
constexpr const char* kIslandTags[] = {"IslandPlayer", "IslandEnemy", "IslandE2", "IslandE3"};
// Floors and water (the layers the characters' own floor ray sees).
constexpr int32_t kGroundMask = (1 << 0) | (1 << 4);
// Probes start above anything a character can walk on and treat a hit this high as a wall.
constexpr float kProbeHeight = 3.0f;
constexpr float kWallHeight = 0.4f;
// Candidate headings tried, in order, when the wanted one leads into water, lava or a wall.
constexpr float kDetours[] = {0, 20, -20, 40, -40, 60, -60, 90, -90, 120, -120, 150, -150, 180};
// Bridge crossings aim this far ahead on the bridge's axis, so drift is pulled back to the middle.
constexpr float kLookAhead = 1.2f;
// A castle with no tower point is attacked from this far in front of its centre.
constexpr float kTowerReach = 2.0f;
// The heal pad stops healing at this many points, whatever the castle's maximum.
constexpr int kHealCap = 99;
// Least number of seconds between two full choices while collecting. Within it, a picked-up brick
// only leads to the next brick, not to a new goal.
constexpr float kRethink = 0.5f;

// Drops the height, so that a character, a bridge end and a castle centre at different heights
// compare by ground distance alone.
Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}

// Works on the ground plane and returns y as 0. Forward (0, 0, 1) turned by 90 degrees becomes (1,
// 0, 0), which is world right.
Vector3 Rotated(Vector3 d, float degrees) {
    const float r = degrees * engine::Mathf::Deg2Rad;
    const float c = std::cos(r), s = std::sin(r);
    // Positive angles turn clockwise seen from above (towards world right), like a heading.
    return {d.x * c + d.z * s, 0, -d.x * s + d.z * c};
}

// A null, finished or inactive castle counts as fallen, for the enemies' castles and the own one
// alike.
bool Alive(const CastleController* c) {
    return c && !c->done && c->sceneObject().activeInHierarchy();
}

// Gives 0 for the player and 1 to 3 for the enemies. Anything else gives -1, which makes Gather
// leave that castle out.
int TeamOf(UnitType type, EnemyType enemy) {
    if (type == UnitType::Player) return 0;
    if (type != UnitType::Enemy) return -1;
    const int e = static_cast<int>(enemy);
    return e >= 1 && e <= 3 ? e : -1;
}

}  // namespace

Autopilot::Tuning Autopilot::Tuning::Novice() {
    Tuning t;
    // A first-time player: looks at the screen a few times a second, runs a little off line,
    // stops to look around, sets off with small loads, does not see knock-downs coming and heals
    // late.
    t.reactSeconds = 0.3f;
    t.wanderDegrees = 35.0f;
    t.pauseEvery = 7.0f;
    t.pauseSeconds = 1.2f;
    t.minCarry = 6;
    t.maxCarry = 24;
    // A radius of 0 switches avoidance off in both places that use it: no distance is below 0 in
    // Threatened, and Steer skips every enemy before it divides by the radius.
    t.threatRadius = 0.0f;
    t.healBelow = 0.25f;
    return t;
}

// Reaction time, wandering and pauses keep their defaults of 0, so this skill decides afresh on
// every frame and walks its exact line.
Autopilot::Tuning Autopilot::Tuning::Strong() {
    Tuning t;
    t.healBelow = 0.6f;
    t.threatRadius = 2.8f;
    t.maxCarry = 80;
    return t;
}

// The match is exact and case-sensitive, so "Novice" gives nullopt just like an unknown word.
std::optional<Autopilot::Tuning> Autopilot::Tuning::ForSkill(std::string_view name) {
    if (name == "novice") return Novice();
    if (name == "fair") return Fair();
    if (name == "strong") return Strong();
    return std::nullopt;
}

Autopilot::Autopilot(engine::World& world) : Autopilot(world, Tuning{}) {}

// Reserving here and only clearing in Gather lets the tables be refilled without allocating, as
// long as a level fits these sizes. The world is held by reference and must outlive this object.
Autopilot::Autopilot(engine::World& world, const Tuning& tuning) : world_(world), tuning_(tuning) {
    islands_.reserve(8);
    bridges_.reserve(8);
    castles_.reserve(4);
    enemies_.reserve(8);
    spots_.reserve(64);
}

const char* Autopilot::GoalName(Goal g) {
    switch (g) {
        case Goal::Idle:
            return "idle";
        case Goal::Collect:
            return "collect";
        case Goal::Attack:
            return "attack";
        case Goal::Heal:
            return "heal";
        case Goal::Return:
            return "return";
    }
    return "?";
}

// Only the state that steers is reset. The tables stay filled until Gather clears them, and the
// counters replans_ and writes_ run on across levels.
void Autopilot::Reset() {
    gathered_ = false;
    nextLook_ = 0;
    wander_ = 0;
    // A negative time means no pause is scheduled yet, and Update then draws one.
    nextPause_ = -1;
    pauseUntil_ = 0;
    player_ = nullptr;
    joystick_ = nullptr;
    goal_ = Goal::Idle;
    legCount_ = legIndex_ = 0;
    targetCastle_ = targetSpot_ = -1;
    wasDown_ = false;
    backOffUntil_ = 0;
}

// The walk up to a bridge carries the bridge's index too, so the bridge is reported during the
// approach and not only once the character is on it.
const BridgeControl* Autopilot::plannedBridge() const {
    for (int i = legIndex_; i < legCount_; ++i) {
        const int b = legs_[static_cast<size_t>(i)].bridge;
        if (b >= 0) return bridges_[static_cast<size_t>(b)].control.get();
    }
    return nullptr;
}

float Autopilot::Now() const {
    return static_cast<float>(engine::TimeOf(world_).time);
}

int Autopilot::Bricks() const {
    const BackpackController* b = backpack_.get();
    return b ? b->NumberOfBrick() : 0;
}

// The axes are remembered even with no joystick present, but writes_ counts only those that
// reached one.
void Autopilot::Write(Vector2 axes) {
    input_ = axes;
    if (engine::FloatingJoystick* j = joystick_.get()) {
        j->SetExternalInput(axes);
        ++writes_;
    }
}

// ---- the level, gathered once ---------------------------------------------------------------

bool Autopilot::Gather() {
    // Everything is emptied before the early return below, so a failed attempt leaves no indexes
    // from an earlier level behind.
    islands_.clear();
    bridges_.clear();
    castles_.clear();
    enemies_.clear();
    spots_.clear();
    ownCastle_ = nullptr;
    healPad_ = nullptr;
    homeIsland_ = -1;

    // The character of the level being played: a level on its way out may still be loaded.
    PlayerMovement* player = nullptr;
    for (PlayerMovement* p : engine::FindObjectsOfType<PlayerMovement>(world_))
        if (p->started && p->backPack) player = p;
    // With no running player yet, Update simply tries again on its next call.
    if (!player) return false;
    player_ = player;
    backpack_ = player->backPack.get();
    joystick_ = player->joystick ? player->joystick.get() : GamePanel::RunningJoystick();

    // Islands have to be gathered before castles and bridges, because IslandAt looks them up in
    // this table. Trigger colliders are skipped because they are no floor to stand on.
    for (const char* tag : kIslandTags)
        for (engine::SceneObject* o : engine::FindGameObjectsWithTag(world_, tag))
            if (engine::Collider* c = o->GetComponent<engine::Collider>(); c && !c->isTrigger())
                islands_.push_back({c, tag == kIslandTags[0] ? 0 : -1});

    for (CastleController* c : engine::FindObjectsOfType<CastleController>(world_)) {
        // The margin of -1 widens each floor by one unit, so a castle standing on the rim still
        // finds its island.
        Castle entry{c, IslandAt(c->transform().position(), -1.0f), TeamOf(c->castleType, c->enemyType)};
        if (entry.team < 0) continue;
        // The tags only tell the player's island from the rest, so the castle standing on an
        // island settles which team owns it.
        if (entry.island >= 0) islands_[static_cast<size_t>(entry.island)].team = entry.team;
        if (entry.team == 0 && !ownCastle_) {
            ownCastle_ = c;
            homeIsland_ = entry.island;
        }
        castles_.push_back(entry);
    }
    // Without a castle to mark home, an island with the player's tag takes its place.
    if (homeIsland_ < 0)
        for (size_t i = 0; i < islands_.size(); ++i)
            if (islands_[i].team == 0) homeIsland_ = static_cast<int>(i);

    for (ButtonController* pad : engine::FindObjectsOfType<ButtonController>(world_))
        if (ownCastle_ && pad->attachedCastle.get() == ownCastle_.get()) healPad_ = pad;

    for (BridgeControl* b : engine::FindObjectsOfType<BridgeControl>(world_)) {
        // A bridge is kept only if both ends lie on two different known islands. PathFirstBridge
        // and PlanTo rely on this and use the island indexes without checking them again for a
        // missing end.
        if (!b->Enterence || !b->Exit) continue;
        Bridge entry;
        entry.control = b;
        entry.end[0] = b->Enterence->position();
        entry.end[1] = b->Exit->position();
        for (int k = 0; k < 2; ++k) entry.island[k] = IslandAt(entry.end[k], -1.0f);
        if (entry.island[0] < 0 || entry.island[1] < 0 || entry.island[0] == entry.island[1]) continue;
        bridges_.push_back(entry);
    }

    for (BackpackController* b : engine::FindObjectsOfType<BackpackController>(world_))
        if (b->_unitType == UnitType::Enemy) enemies_.push_back({b});

    // Only the player's own spots are kept. Whether a brick lies on one changes during play, so
    // PlanCollect tests that each time.
    for (CollectableHolder* h : engine::FindObjectsOfType<CollectableHolder>(world_, true))
        if (h->collecableType == UnitType::Player && h->enemyType == EnemyType::None) spots_.push_back({h});

    gathered_ = true;
    goal_ = Goal::Idle;
    legCount_ = legIndex_ = 0;
    // Starts the watchdog from the present state, otherwise time spent before the level was
    // gathered would count as standing idle.
    lastProgress_ = Now();
    lastBricks_ = Bricks();
    lastSpot_ = player->transform().position();
    return true;
}

// ---- geometry -------------------------------------------------------------------------------

int Autopilot::IslandAt(Vector3 p, float margin) const {
    // The first floor that contains the point wins, and height is ignored. A positive margin
    // shrinks the floor and a negative one widens it: with a half extent of 5, a margin of -1
    // accepts offsets up to 6.
    for (size_t i = 0; i < islands_.size(); ++i) {
        const engine::Collider* floor = islands_[i].floor.get();
        if (!floor) continue;
        const engine::ColliderShape shape = floor->WorldShape();
        // The offset is turned into the floor's own axes, so a rotated island is still tested
        // against its true sides.
        const Vector3 local = floor->transform().InverseTransformDirection(p - floor->WorldCenter());
        if (std::fabs(local.x) <= shape.halfExtents.x - margin &&
            std::fabs(local.z) <= shape.halfExtents.z - margin)
            return static_cast<int>(i);
    }
    return -1;
}

// Measures to the segment between the two ends, not to an endless line. With ends at z 0 and 10, a
// point at z 12 projects to t = 1.2, is clamped to 1 and lies 2 away. With no bridges it returns
// -1 and a distance of 1e9.
int Autopilot::NearestBridge(Vector3 p, float* distance) const {
    int best = -1;
    float bestD = 1e9f;
    for (size_t i = 0; i < bridges_.size(); ++i) {
        const Vector3 a = Flat(bridges_[i].end[0]), b = Flat(bridges_[i].end[1]);
        const Vector3 ab = b - a;
        const float len2 = Vector3::Dot(ab, ab);
        // Two ends on the same spot give a length of 0, so the division is skipped and the first
        // end is used.
        float t = len2 > 0 ? Vector3::Dot(Flat(p) - a, ab) / len2 : 0;
        t = engine::Mathf::Clamp01(t);
        const float d = Vector3::Distance(Flat(p), a + ab * t);
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    if (distance) *distance = bestD;
    return best;
}

// Counts the bricks the player still has to lay on the steps it cannot pass. An enemy's brick
// counts like an empty slot: two closed steps of three slots with one own brick between them need
// 5. No bridge costs nothing.
int Autopilot::BridgeNeed(int bridge) const {
    if (bridge < 0) return 0;
    const BridgeControl* b = bridges_[static_cast<size_t>(bridge)].control.get();
    if (!b) return 0;
    int need = 0;
    for (const auto& ref : b->_placers) {
        const BrickPlacer* p = ref.get();
        if (!p || p->CanPass(UnitType::Player, EnemyType::None)) continue;
        for (const BrickPlacer::BrickHoldPos& slot : p->brickHolder) {
            const CollectableController* brick = slot.brick.get();
            const bool ours =
                brick && brick->collecableType == UnitType::Player && slot.childBrickType == EnemyType::None;
            if (!ours) ++need;
        }
    }
    return need;
}

int Autopilot::CastleHitsLeft(const Castle& c) const {
    const CastleController* castle = c.castle.get();
    // A castle falls on the hit after the one that brings it to zero.
    return castle ? std::max(castle->CastleHP, 0) + 1 : 0;
}

// Needs a live castle reference, which Choose has checked before calling. It prefers the gate's
// tower point, then the level's, and works out a point of its own only if neither lies near this
// castle.
Vector3 Autopilot::TowerPoint(const Castle& c, int bridge) const {
    const Vector3 centre = c.castle->transform().position();
    // The arena's own tower points, when one belongs to this castle.
    auto near = [&](const engine::Transform* t) {
        // A tower point may belong to another castle, so it must lie within 3 units of this one to
        // be used.
        return t && Vector3::Distance(Flat(t->position()), Flat(centre)) < kTowerReach + 1.0f;
    };
    if (bridge >= 0)
        if (const BridgeControl* b = bridges_[static_cast<size_t>(bridge)].control.get())
            for (const BridgeControl::TypeGate& g : b->GateInfos)
                if (g.EnemyTypes == EnemyType::None && near(g.towerPos.get())) return g.towerPos->position();
    if (IngameManager* m = IngameManager::Instance(); m && near(m->AITowerPos.get()))
        return m->AITowerPos->position();
    // Otherwise from the side the bridge comes in.
    Vector3 from = bridge >= 0 ? bridges_[static_cast<size_t>(bridge)].end[0] : centre;
    if (bridge >= 0 && bridges_[static_cast<size_t>(bridge)].island[1] == c.island)
        from = bridges_[static_cast<size_t>(bridge)].end[1];
    Vector3 dir = Flat(from - centre).normalized();
    // Without a bridge the start equals the centre and gives no direction, so the point is placed
    // in front along world forward.
    if (dir.magnitude() < 0.5f) dir = Vector3::forward();
    return Flat(centre) + dir * kTowerReach;
}

// Returns the first bridge to take and sets hops to the number of bridges on the way. If bridge 0
// joins islands A and B and bridge 1 joins B and C, going from A to C gives bridge 0 and 2 hops.
// It also returns -1 when both islands are the same, so callers compare them first.
int Autopilot::PathFirstBridge(int from, int to, int* hops) const {
    if (hops) *hops = 0;
    if (from < 0 || to < 0) return -1;
    if (from == to) return -1;
    const float now = Now();
    // Breadth first over at most a handful of islands; avoided bridges only when nothing else goes.
    for (int pass = 0; pass < 2; ++pass) {
        // An island gets its depth when it enters the queue and is never queued twice, so 16 slots
        // hold the whole search.
        std::array<int, 16> firstBridge{}, depth{}, queue{};
        firstBridge.fill(-1);
        depth.fill(-1);
        const int n = std::min<int>(static_cast<int>(islands_.size()), 16);
        if (from >= n || to >= n) return -1;
        int head = 0, tail = 0;
        queue[static_cast<size_t>(tail++)] = from;
        depth[static_cast<size_t>(from)] = 0;
        while (head < tail) {
            const int at = queue[static_cast<size_t>(head++)];
            for (size_t b = 0; b < bridges_.size(); ++b) {
                const Bridge& br = bridges_[b];
                if (!br.control || !br.control->sceneObject().activeInHierarchy()) continue;
                if (pass == 0 && br.avoidUntil > now) continue;
                for (int k = 0; k < 2; ++k) {
                    if (br.island[k] != at) continue;
                    const int next = br.island[1 - k];
                    if (next < 0 || next >= n || depth[static_cast<size_t>(next)] >= 0) continue;
                    depth[static_cast<size_t>(next)] = depth[static_cast<size_t>(at)] + 1;
                    // Islands reached later inherit the bridge that left the start, so the answer
                    // can be read at the target without walking back.
                    firstBridge[static_cast<size_t>(next)] =
                        at == from ? static_cast<int>(b) : firstBridge[static_cast<size_t>(at)];
                    queue[static_cast<size_t>(tail++)] = next;
                }
            }
        }
        if (depth[static_cast<size_t>(to)] > 0) {
            if (hops) *hops = depth[static_cast<size_t>(to)];
            return firstBridge[static_cast<size_t>(to)];
        }
    }
    return -1;
}

Autopilot::Ground Autopilot::Probe(Vector3 p) const {
    engine::RaycastHit hit;
    // The ray starts at a fixed height, so the y of the point does not matter. Finding nothing
    // below counts as water, which keeps the character from walking off the arena.
    if (!engine::Physics::Raycast({p.x, kProbeHeight, p.z}, Vector3::down(), hit, 10.0f, kGroundMask,
                                  engine::QueryTriggerInteraction::Ignore))
        return Ground::Water;
    const engine::Collider* c = hit.collider.get();
    if (c && c->CompareTag(ArenaTags::Water)) return Ground::Water;
    if (c && c->CompareTag(ArenaTags::Lava)) return Ground::Lava;
    // Tested after the tags, so high water or lava keeps its own kind. A floor hit at 0.3 can be
    // walked on, one at 0.5 is a wall.
    if (hit.point.y > kWallHeight) return Ground::Blocked;
    return Ground::Floor;
}

bool Autopilot::Safe(Vector3 from, Vector3 dir) const {
    if (Probe(from + dir * 0.45f) != Ground::Floor || Probe(from + dir * 0.9f) != Ground::Floor) return false;
    // A long frame runs past the near probes: look where this one lands too.
    const float run = 2.0f * HalfFrameRun();
    // With a run of 1.2 units per frame the probe at 0.9 would miss the landing point, so a third
    // one is cast at 1.2.
    return run <= 0.9f || Probe(from + dir * run) == Ground::Floor;
}

float Autopilot::HalfFrameRun() const {
    const PlayerMovement* p = player_.get();
    const PlayerScriptable* data = p ? p->movementData.get() : nullptr;
    if (!data) return 0;
    // The frame to come is not known yet; the last one is the best guess.
    const float dt = engine::TimeOf(world_).deltaTime;
    // A speed of 5 with a bonus of 1, a factor of 1 and a frame of 0.1 seconds gives 0.3 units.
    return 0.5f * (data->speed + p->bonusSpeed) * p->speedFactor * dt;
}

bool Autopilot::Threatened(Vector3 p) const {
    const int mine = Bricks();
    for (const Enemy& e : enemies_) {
        const BackpackController* b = e.backpack.get();
        // Enemies carrying fewer bricks than the player are no threat, while an equal load counts
        // as one.
        if (!b || !b->sceneObject().activeInHierarchy() || b->NumberOfBrick() < mine) continue;
        if (Vector3::Distance(Flat(b->transform().position()), Flat(p)) < tuning_.threatRadius) return true;
    }
    return false;
}

// ---- planning -------------------------------------------------------------------------------

bool Autopilot::PlanTo(Vector3 point, int island, LegKind lastKind, float arrive) {
    // The old plan is dropped before a route is known. After a false return the legs may be
    // incomplete, so the collecting and choosing code clears or replaces them.
    legCount_ = legIndex_ = 0;
    // A best distance this large makes Drive accept the first distance it measures as progress.
    legBest_ = 1e9f;
    legSince_ = Now();
    const Vector3 pos = player_->transform().position();
    int cur = IslandAt(pos);
    auto push = [&](Leg leg) {
        if (legCount_ < static_cast<int>(legs_.size())) legs_[static_cast<size_t>(legCount_++)] = leg;
    };
    if (cur < 0) {
        // On a bridge (or at an island's very edge): leave by the end that leads to the goal.
        float d = 0;
        const int b = NearestBridge(pos, &d);
        if (b >= 0 && d < 2.5f) {
            const Bridge& br = bridges_[static_cast<size_t>(b)];
            int bestEnd = 0;
            float bestCost = 1e9f;
            for (int k = 0; k < 2; ++k) {
                int hops = 0;
                // Each bridge still to cross weighs 100, more than walking distances normally do.
                // An end on the goal island 8 units away costs 8, and one a unit away but a bridge
                // short costs 101. An end with no route counts as 50 hops, so it is taken only as
                // a last resort.
                if (br.island[k] != island && PathFirstBridge(br.island[k], island, &hops) < 0) hops = 50;
                const float cost =
                    static_cast<float>(hops) * 100.0f + Vector3::Distance(Flat(pos), Flat(br.end[k]));
                if (cost < bestCost) {
                    bestCost = cost;
                    bestEnd = k;
                }
            }
            // The leg starts at the opposite end, not at the character, so that its axis runs
            // along the whole bridge.
            push({LegKind::Cross, br.end[bestEnd], br.end[1 - bestEnd], b, 0.6f});
            cur = br.island[bestEnd];
        } else {
            // Far from any bridge, the islands are widened by 3 units. If that finds none either,
            // the plan is a straight walk to the point.
            cur = IslandAt(pos, -3.0f);
        }
    }
    // Adds a walk to the near end and a crossing for each bridge, then continues from the island
    // reached. The guard limits this to four bridges.
    for (int guard = 0; cur >= 0 && cur != island && guard < 4; ++guard) {
        const int b = PathFirstBridge(cur, island, nullptr);
        if (b < 0) return false;
        const Bridge& br = bridges_[static_cast<size_t>(b)];
        const int nearEnd = br.island[0] == cur ? 0 : 1;
        push({LegKind::Walk, br.end[nearEnd], br.end[nearEnd], b, 0.5f});
        push({LegKind::Cross, br.end[1 - nearEnd], br.end[nearEnd], b, 0.6f});
        cur = br.island[1 - nearEnd];
    }
    // The last leg has no bridge, which tells GiveUpLeg not to blame one if this leg fails.
    push({lastKind, point, point, -1, arrive});
    return true;
}

void Autopilot::PlanCollect() {
    goal_ = Goal::Collect;
    const float now = Now();
    const Vector3 pos = player_->transform().position();
    const Vector3 heading = Flat(player_->transform().forward()).normalized();
    int best = -1;
    float bestCost = 1e9f;
    for (size_t i = 0; i < spots_.size(); ++i) {
        const CollectableHolder* h = spots_[i].holder.get();
        if (!h || !h->activeCollectable || !h->canpick || spots_[i].avoidUntil > now) continue;
        if (!h->sceneObject().activeInHierarchy()) continue;
        const Vector3 p = h->transform().position();
        const Vector3 to = Flat(p - pos);
        // With the additions below, a brick 3 units straight ahead costs 3 and one 3 units behind
        // costs 3 + 0.6 * 2 = 4.2. An enemy near the first raises it to 9, so the one behind wins.
        float cost = to.magnitude();
        // Keep running the way it faces where that costs little: turning on the spot is slow.
        if (cost > 1e-3f) cost += 0.6f * (1.0f - Vector3::Dot(to / to.magnitude(), heading));
        if (Threatened(p)) cost += 6.0f;
        if (cost < bestCost) {
            bestCost = cost;
            best = static_cast<int>(i);
        }
    }
    if (best < 0 && !spots_.empty()) {
        // Every brick is taken: keep moving over the grid, as pick-ups only happen on the run.
        best = engine::Random::Range(0, static_cast<int>(spots_.size()));
    }
    targetSpot_ = best;
    if (best < 0) {
        legCount_ = legIndex_ = 0;
        return;
    }
    const Vector3 p = spots_[static_cast<size_t>(best)].holder->transform().position();
    const int island = IslandAt(p, -1.0f);
    // A spot outside every island is treated as part of home. If no route is found, the plan is
    // emptied and Drive lets go of the stick.
    if (!PlanTo(p, island >= 0 ? island : homeIsland_, LegKind::Walk, 0.3f)) legCount_ = legIndex_ = 0;
}

void Autopilot::Choose() {
    lastChoice_ = Now();
    const int bricks = Bricks();
    const Vector3 pos = player_->transform().position();
    int from = IslandAt(pos);
    // On a bridge there is no current island, so the costs are estimated from home. PlanTo finds
    // the real starting place by itself.
    if (from < 0) from = homeIsland_;

    // The cheapest enemy castle to bring down from here.
    int best = -1, bestBridge = -1, bestNeed = 0;
    float bestScore = 1e9f;
    for (size_t i = 0; i < castles_.size(); ++i) {
        const Castle& c = castles_[i];
        if (c.team <= 0 || !Alive(c.castle.get()) || c.island < 0) continue;
        int hops = 0;
        const int bridge = from == c.island ? -1 : PathFirstBridge(from, c.island, &hops);
        if (from != c.island && bridge < 0) continue;
        // Adds the bricks for the first bridge to one brick for each hit on the castle.
        const int need = BridgeNeed(bridge) + CastleHitsLeft(c);
        // Every bridge after the first weighs as much as 20 bricks: a castle needing 12 across two
        // bridges scores 32 and loses to one needing 25 across a single bridge.
        const float score = static_cast<float>(need) + 20.0f * static_cast<float>(std::max(hops - 1, 0));
        if (score < bestScore) {
            bestScore = score;
            best = static_cast<int>(i);
            bestBridge = bridge;
            bestNeed = need;
        }
    }

    const CastleController* own = ownCastle_.get();
    const int ownHP = own ? own->CastleHP : 0;
    const int ownMax = own ? std::max(own->maxhp, 1) : 1;
    // At 99 points or more the pad would add nothing, so the castle is not called low. With
    // healBelow at 0.5 and a maximum of 50, it is low from 24 downwards.
    const bool low = Alive(own) && healPad_ && ownHP < kHealCap &&
                     static_cast<float>(ownHP) < tuning_.healBelow * static_cast<float>(ownMax);
    // No more than the back holds (the shop's stack size sets it).
    const BackpackController* pack = backpack_.get();
    // Kept at 1 or more and used to cap both lower bounds below, because std::clamp needs its
    // lower bound not to exceed its upper one.
    const int most = std::max(1, std::min(tuning_.maxCarry, pack ? pack->stackLimit : tuning_.maxCarry));
    // With the default tuning and a stack limit of 60 or more, a need of 4 becomes 10, 35 stays 35
    // and 90 becomes 60. A stack limit of 8 turns all three into 8.
    const int wantForTarget = std::clamp(bestNeed, std::min(tuning_.minCarry, most), most);
    const int wantForHeal = std::clamp(ownMax - ownHP, std::min(5, most), most);

    // The order matters: a load that can finish a castle goes to the attack even when the own
    // castle is low. Healing comes next and starts with as few as 5 bricks, before an attack that
    // would only do part of the work.
    if (best >= 0 && bricks > 0 && bricks >= bestNeed) {
        goal_ = Goal::Attack;
    } else if (low && bricks >= std::min(wantForHeal, 5)) {
        goal_ = Goal::Heal;
    } else if (best >= 0 && bricks >= wantForTarget) {
        goal_ = Goal::Attack;
    } else {
        // If no enemy castle can be reached, the need is 0 and the target falls back to the
        // smallest useful load.
        collectTarget_ = low ? wantForHeal : wantForTarget;
        PlanCollect();
        return;
    }

    if (goal_ == Goal::Heal) {
        const engine::Transform& pad = healPad_->transform();
        // The leg is a Hold, so the character stays on the pad until Decide sees that the bricks
        // are gone or the castle is full.
        if (!PlanTo(pad.position(), homeIsland_, LegKind::Hold, 0.3f)) PlanCollect();
        return;
    }
    targetCastle_ = best;
    const Castle& c = castles_[static_cast<size_t>(best)];
    if (!PlanTo(TowerPoint(c, bestBridge), c.island, LegKind::Hold, 0.3f)) PlanCollect();
}

bool Autopilot::PlanHome() {
    goal_ = Goal::Return;
    if (homeIsland_ < 0) return false;
    // The middle of the own brick grid: collecting starts there anyway.
    Vector3 sum = Vector3::zero();
    int n = 0;
    for (const Spot& s : spots_)
        if (const CollectableHolder* h = s.holder.get()) {
            sum = sum + h->transform().position();
            ++n;
        }
    // With no spots to average, the own castle serves as home, and failing that the world's
    // origin.
    const Vector3 home = n > 0        ? sum / static_cast<float>(n)
                         : ownCastle_ ? ownCastle_->transform().position()
                                      : Vector3::zero();
    return PlanTo(home, homeIsland_, LegKind::Walk, 1.0f);
}

// ---- every frame ----------------------------------------------------------------------------

void Autopilot::Update() {
    if (!gathered_ || !player_) {
        if (!Gather()) return;
    }
    PlayerMovement* pm = player_.get();
    if (!pm) {
        gathered_ = false;
        return;
    }
    // Dropping the plan and going to Idle makes Decide choose afresh once the player is started
    // again.
    if (!pm->started) {
        Write({});
        goal_ = Goal::Idle;
        legCount_ = legIndex_ = 0;
        return;
    }
    if (pm->down) {
        Write({});
        // The old plan is left in place here. This flag makes Decide replace it on the first frame
        // it runs after the character is up again.
        wasDown_ = true;
        return;
    }
    if (!joystick_) joystick_ = pm->joystick ? pm->joystick.get() : GamePanel::RunningJoystick();
    const float now = Now();
    if (tuning_.pauseEvery > 0) {
        // The first pause is drawn ahead of time instead of starting at once. For a novice, 7
        // seconds times 0.5 to 1.5 gives a gap of 3.5 to 10.5 seconds.
        if (nextPause_ < 0) nextPause_ = now + tuning_.pauseEvery * engine::Random::Range(0.5f, 1.5f);
        if (now >= nextPause_) {
            pauseUntil_ = now + tuning_.pauseSeconds;
            // Counted from the end of this pause, so its length does not shorten the walk that
            // follows.
            nextPause_ = pauseUntil_ + tuning_.pauseEvery * engine::Random::Range(0.5f, 1.5f);
        }
        if (now < pauseUntil_) {
            Write({});
            return;
        }
    }
    if (tuning_.reactSeconds > 0) {
        // Between two looks the stick stays where it was.
        if (now < nextLook_) {
            Write(input_);
            return;
        }
        // A novice looks again after 0.21 to 0.39 seconds.
        nextLook_ = now + tuning_.reactSeconds * engine::Random::Range(0.7f, 1.3f);
        if (tuning_.wanderDegrees > 0)
            wander_ = engine::Mathf::Clamp(wander_ + engine::Random::Range(-0.5f, 0.5f) * tuning_.wanderDegrees,
                                           -tuning_.wanderDegrees, tuning_.wanderDegrees);
    }
    // Decide runs first, so a plan made in this frame is also followed in this frame.
    Decide();
    Drive();
}

void Autopilot::Decide() {
    const float now = Now();
    const int bricks = Bricks();
    const Vector3 pos = player_->transform().position();

    if (wasDown_ || goal_ == Goal::Idle) {
        // Knocked down or just started: think again from where it stands now.
        wasDown_ = false;
        Choose();
    }

    // The watchdog: something should happen now and then.
    if (bricks != lastBricks_ || Vector3::Distance(Flat(pos), Flat(lastSpot_)) > 1.0f) {
        // Distance is taken from the last recorded spot, not from the last frame, so slow but
        // steady walking still adds up to progress.
        lastProgress_ = now;
        lastBricks_ = bricks;
        lastSpot_ = pos;
    } else if (now - lastProgress_ > tuning_.idleSeconds) {
        // Restarting the clock makes the watchdog wait its full time again before the next replan.
        lastProgress_ = now;
        GiveUpLeg();
        return;
    }

    // Read after the choice above, so the goal is judged against the new plan.
    const bool legsDone = legIndex_ >= legCount_;
    const bool holding = !legsDone && legs_[static_cast<size_t>(legIndex_)].kind == LegKind::Hold;
    switch (goal_) {
        case Goal::Idle:
            break;
        case Goal::Collect: {
            // A missing brick matters only on the home island. Anywhere else the way back has to
            // be walked first, and the brick may be there again by then.
            const CollectableHolder* h =
                targetSpot_ >= 0 ? spots_[static_cast<size_t>(targetSpot_)].holder.get() : nullptr;
            if (bricks >= collectTarget_) {
                Choose();
            } else if (legsDone || !h || (!h->activeCollectable && IslandAt(pos) == homeIsland_)) {
                // Picked up (or gone): the next brick. Now and then see whether plans changed.
                if (now - lastChoice_ > kRethink)
                    Choose();
                else
                    PlanCollect();
            }
            break;
        }
        case Goal::Attack: {
            const Castle* c = targetCastle_ >= 0 ? &castles_[static_cast<size_t>(targetCastle_)] : nullptr;
            // A Hold leg never finishes in Drive, so an attack normally ends because the bricks
            // run out or the castle falls.
            if (!c || !Alive(c->castle.get()) || bricks == 0 || legsDone) {
                // With bricks left after the castle has fallen, the next goal is chosen on the
                // spot. Otherwise the character goes home for more.
                if (bricks > 0 && c && !Alive(c->castle.get()))
                    Choose();
                else
                    PlanHome();
            }
            break;
        }
        case Goal::Heal: {
            const CastleController* own = ownCastle_.get();
            // The smaller of maximum and cap is used, since a castle with 150 points would
            // otherwise never count as full at 99.
            const bool full = !Alive(own) || own->CastleHP >= std::min(own->maxhp, kHealCap);
            if (bricks == 0 || full || legsDone) Choose();
            break;
        }
        case Goal::Return:
            if (legsDone || IslandAt(pos) == homeIsland_) {
                // On the home island while still on a Cross leg, it waits until the crossing is
                // done, so a new plan does not start at the bridge's end.
                if (legsDone || legs_[static_cast<size_t>(legIndex_)].kind == LegKind::Walk) Choose();
            }
            break;
    }
    (void)holding;
}

void Autopilot::Drive() {
    const float now = Now();
    const Vector3 pos = player_->transform().position();
    // Backing off takes precedence over the plan, which Choose has already renewed by then.
    if (now < backOffUntil_) {
        Steer(backOffDir_, true);
        return;
    }
    if (legIndex_ >= legCount_) {
        Write({});
        return;
    }
    Leg& leg = legs_[static_cast<size_t>(legIndex_)];
    const Vector3 to = Flat(leg.point - pos);
    const float d = to.magnitude();
    // On long frames one frame's run is longer than the arrival circle: the character would jump
    // back and forth over the point for ever. Half a frame's run always lands on one side.
    const float arrive = std::max(leg.arrive, HalfFrameRun());

    // With an arrival radius of 0.3 the character stops at 0.3, then stays put until it is more
    // than 0.8 away. A resting stick in input_ is what shows that it had stopped, and the gap
    // prevents constant small corrections.
    if (leg.kind == LegKind::Hold) {
        // Stand on the point; walk back only when pushed well off it.
        if (d <= arrive || (d <= std::max(0.8f, arrive) && input_.magnitude() == 0)) {
            Write({});
            legBest_ = d;
            // Refreshing the time keeps standing still on purpose from being taken for being
            // stuck.
            legSince_ = now;
            return;
        }
    } else if (d <= arrive && !BrickStillLies()) {
        ++legIndex_;
        legBest_ = 1e9f;
        legSince_ = now;
        if (legIndex_ >= legCount_) {
            Write({});
            return;
        }
        // Goes straight on to the next leg so no frame is lost. The index grows with every call,
        // so this ends at the last leg at the latest.
        Drive();
        return;
    }

    // No progress on this leg for a while: give it up.
    if (d < legBest_ - tuning_.stuckDistance) {
        // Only a new best counts: from 4.0 the character must get below 3.75 to restart the clock,
        // so swaying to and fro does not hide that it is stuck.
        legBest_ = d;
        legSince_ = now;
    } else if (legBest_ > 1e8f) {
        legBest_ = d;
        legSince_ = now;
    } else if (now - legSince_ > tuning_.stuckSeconds) {
        // This replaces the legs, so the reference held above no longer describes the leg it was
        // taken for and the function must return.
        GiveUpLeg();
        return;
    }

    if (leg.kind == LegKind::Cross) {
        // Pure pursuit along the bridge's axis keeps the character on the deck.
        Vector3 axis = Flat(leg.point - leg.from);
        const float len = axis.magnitude();
        if (len > 1e-3f) {
            axis = axis / len;
            const float along = Vector3::Dot(Flat(pos - leg.from), axis);
            // On a bridge 10 long, a character 4 along and half a unit off the middle aims at 5.2
            // on the axis, which draws it back gradually. The limit keeps the aim from passing the
            // far end.
            const float ahead = std::min(along + kLookAhead, len);
            const Vector3 aim = Flat(leg.from) + axis * std::max(ahead, 0.0f);
            // Without probes there are also no detours, no wandering and no dodging of enemies,
            // any of which would turn the character off the deck.
            Steer(aim - Flat(pos), false);
            return;
        }
    }
    if (d <= arrive) {
        // On the brick and it still lies there: with long frames the character can land on it
        // between two physics steps and stop before one sees it running. Keep running over it.
        const Vector3 ahead = d > 0.05f ? to : Flat(player_->transform().forward());
        Steer(ahead, true);
        return;
    }
    Steer(to, true);
}

bool Autopilot::BrickStillLies() const {
    // Applies to the last leg only, as earlier legs just lead to the island with the brick.
    if (goal_ != Goal::Collect || targetSpot_ < 0 || legIndex_ != legCount_ - 1) return false;
    const CollectableHolder* h = spots_[static_cast<size_t>(targetSpot_)].holder.get();
    const BackpackController* pack = backpack_.get();
    // A full back ends the leg, because the brick could then stay there and the character would
    // keep running over it.
    return h && h->activeCollectable && h->canpick && pack && pack->NumberOfBrick() < pack->stackLimit;
}

void Autopilot::Steer(Vector3 desired, bool probe) {
    Vector3 dir = Flat(desired).normalized();
    // A normalized vector has length 1 or, with no direction to take, about 0, so half separates
    // the two.
    if (dir.magnitude() < 0.5f) {
        Write({});
        return;
    }
    // Off line a little on the islands (bridges are crossed along their axis); the floor probes
    // below still keep it out of the water.
    if (probe && wander_ != 0) dir = Rotated(dir, wander_);
    const Vector3 pos = player_->transform().position();
    if (probe) {
        // Keep out of reach of enemies that would win a collision (ties go against the player).
        const int mine = Bricks();
        Vector3 push = Vector3::zero();
        for (const Enemy& e : enemies_) {
            const BackpackController* b = e.backpack.get();
            if (!b || !b->sceneObject().activeInHierarchy() || b->NumberOfBrick() < mine) continue;
            const Vector3 away = Flat(pos - b->transform().position());
            const float dist = away.magnitude();
            // An enemy on the very same spot gives no direction to flee in and would cause a
            // division by zero.
            if (dist < 1e-3f || dist >= tuning_.threatRadius) continue;
            // The push grows as the enemy comes nearer: with a radius of 2.2 it is 0.75 at 1.1
            // units. Within a third of the radius it exceeds 1 and outweighs the wanted heading.
            push = push + away / dist * ((tuning_.threatRadius - dist) / tuning_.threatRadius * 1.5f);
        }
        if (push.magnitude() > 0) {
            const Vector3 mixed = (dir + push).normalized();
            // If push and heading cancel out, no direction is left and the old one is kept.
            if (mixed.magnitude() > 0.5f) dir = mixed;
        }
        bool found = false;
        // Runs after wandering and dodging, so the heading they produced is probed as well. The
        // first turn is 0, which keeps that heading whenever the ground allows it.
        for (float turn : kDetours) {
            const Vector3 candidate = Rotated(dir, turn);
            if (Safe(pos, candidate)) {
                dir = candidate;
                found = true;
                break;
            }
        }
        // With no passable heading around it, the character turns back the opposite way.
        if (!found) dir = Vector3::zero() - dir;
    }
    Write({dir.x, dir.z});
}

void Autopilot::GiveUpLeg() {
    ++replans_;
    const float now = Now();
    // The watchdog can fire with no leg left; then there is nothing to avoid or back away from and
    // only a new choice is made.
    if (legIndex_ < legCount_) {
        const Leg& leg = legs_[static_cast<size_t>(legIndex_)];
        // The walk up to a bridge names it too, so a bridge whose entrance cannot be reached is
        // also left out for a while.
        if (leg.bridge >= 0)
            bridges_[static_cast<size_t>(leg.bridge)].avoidUntil = now + tuning_.avoidSeconds;
        if (goal_ == Goal::Collect && targetSpot_ >= 0 && leg.kind == LegKind::Walk &&
            legIndex_ == legCount_ - 1)
            spots_[static_cast<size_t>(targetSpot_)].avoidUntil = now + tuning_.avoidSeconds;
        // Step back and to a side before trying again.
        const Vector3 pos = player_->transform().position();
        Vector3 back = Flat(pos - leg.point).normalized();
        if (back.magnitude() < 0.5f)
            back = Vector3::zero() - Flat(player_->transform().forward()).normalized();
        // The upper bound is not included, so this is 0 or 1 and picks a side at random. Repeated
        // attempts then do not run into the same obstacle from the same side.
        const float side = engine::Random::Range(0, 2) == 0 ? 60.0f : -60.0f;
        backOffDir_ = Rotated(back, side);
        backOffUntil_ = now + 0.4f;
    }
    // Comes after the avoid times are set, so that the new plan passes over what just failed, and
    // after the leg is read, since planning overwrites it.
    Choose();
    legBest_ = 1e9f;
    // PlanTo has just set this to the present. Moving it on by the length of the back-off keeps
    // those 0.4 seconds from counting against the new leg.
    legSince_ = now + 0.4f;
}

}  // namespace app
