// The brick grid, its holders, the bricks and their colour fades.
#include <string>

#include "arena/ArenaServices.h"
#include "arena/ArenaIds.h"
#include "arena/ArenaTags.h"
#include "arena/CastleController.h"
#include "arena/CollectableController.h"
#include "arena/CollectableHolder.h"
#include "arena/CollectableSpawner.h"
#include "arena/ColorChanger.h"
#include "engine/anim/Animator.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "framework/utility/Delayer.h"

using namespace Tandrix::Managers;
using namespace Tandrix::Managers::Events;
using engine::Vector3;

// ---- CollectableSpawner ----------------------------------------------------------------------

void CollectableSpawner::Reflect(engine::FieldVisitor& v) {
    v.Field("cubePrefab", cubePrefab);
    v.Field("gridWidth", gridWidth);
    v.Field("gridHeight", gridHeight);
    v.Field("cubeDistance", cubeDistance);
    v.Field("_holders", _holders);
}

engine::Transform* CollectableSpawner::GetPos() {
    if (_holders.empty()) return nullptr;
    return &_holders[engine::Random::Range(0, static_cast<int>(_holders.size()))]->transform();
}

void CollectableSpawner::GenerateGrid() {
    if (gridHeight <= 0) return;
    engine::SceneObject& prefab = *cubePrefab;
    const Vector3 p = transform().position();
    const float d = cubeDistance;
    for (int i = 0; i < gridHeight; ++i)
        for (int j = 0; j < gridWidth; ++j) {
            Vector3 at{p.x - d * static_cast<float>(gridWidth - 1) / 2.0f + static_cast<float>(j) * d, p.y,
                       p.z + d * static_cast<float>(gridHeight - 1) / 2.0f - static_cast<float>(i) * d};
            engine::SceneObject* copy = engine::Instantiate(prefab, at, engine::Quaternion::identity());
            copy->transform().SetParent(&transform(), true);
        }
}

// ---- CollectableHolder -----------------------------------------------------------------------

void CollectableHolder::Reflect(engine::FieldVisitor& v) {
    v.Field("collecableType", collecableType);
    v.Field("enemyType", enemyType);
}

bool CollectableHolder::PoolFor(UnitType type, EnemyType e, PoolID& out) {
    if (type == UnitType::Player) {
        out = PoolID::Collectable;
        return true;
    }
    if (type != UnitType::Enemy) return false;
    switch (e) {
        case EnemyType::Enemy1: out = ArenaPools::BrickEnemy; return true;
        case EnemyType::Enemy2: out = ArenaPools::BrickEnemy1; return true;
        case EnemyType::Enemy3: out = ArenaPools::BricklEnemy2; return true;
        default: return false;
    }
}

void CollectableHolder::Start() {
    SpawnCollectable();
    arena::RegisterLevelHandler(EventTypes::LevelRestart, EventHandler::Of(this, &CollectableHolder::Restart));
    arena::RegisterLevelHandler(EventTypes::LevelFail, EventHandler::Of(this, &CollectableHolder::Restart));
    arena::RegisterLevelHandler(EventTypes::LevelSuccess, EventHandler::Of(this, &CollectableHolder::Restart));
}

void CollectableHolder::SpawnCollectable() {
    PoolID id;
    if (!PoolFor(collecableType, enemyType, id)) return;
    const Vector3 at = transform().position();
    engine::SceneObject* brick = arena::Pool("CollectableHolder").GetGameObjectById(id, at, engine::Quaternion::identity());
    activeCollectable = brick;
    brick->transform().SetParent(nullptr, true);
    brick->transform().SetPosition(at);
    brick->transform().SetLocalScale(Vector3::one());
    brick->GetComponent<CollectableController>()->OpenCollectable();
    Tandrix::Utility::Delayer::Delay(0.1f, [self = engine::Ref<CollectableHolder>(this)] {
        if (CollectableHolder* h = self.get()) h->canpick = true;
    }, this);
}

engine::SceneObject* CollectableHolder::GetCollectable(UnitType type, EnemyType temptype) {
    engine::SceneObject* brick = activeCollectable.get();
    if (!brick || type != collecableType || temptype != enemyType || !canpick) return nullptr;
    RemoveCollectable();
    canpick = false;
    return brick;
}

void CollectableHolder::RemoveCollectable() {
    activeCollectable = nullptr;
    Invoke("SpawnCollectable", 5.0f, [this] { SpawnCollectable(); });
}

void CollectableHolder::Restart(EventArgs*) { restart = true; }

void CollectableHolder::OnDisable() {
    // Kept built: the name is past the short-string size, and spots are switched off in play.
    static const std::string kSpawnInvoke = "SpawnCollectable";
    CancelInvoke(kSpawnInvoke);
    // At a level end the bricks are left to the level teardown.
    if (!restart)
        if (engine::SceneObject* brick = activeCollectable.get()) brick->SetActive(false);
}

// ---- CollectableController -------------------------------------------------------------------

void CollectableController::Reflect(engine::FieldVisitor& v) {
    v.Field("collecableType", collecableType);
    v.Field("rb", rb);
    v.Field("_enemyType", _enemyType);
}

void CollectableController::OpenCollectable() {
    engine::Transform* child = transform().GetChild(0);
    cc = child->sceneObject().GetComponent<ColorChanger>();
    cc->Unlock();
}

void CollectableController::LightCollectable() {
    if (ColorChanger* c = cc.get()) c->Unlock();
}

void CollectableController::CloseAnim() {
    if (ColorChanger* c = cc.get())
        if (auto* a = c->GetComponent<engine::Animator>()) a->SetTrigger("Play");
}

void CollectableController::Drop() {
    cc->Crash();
    transform().SetParent(nullptr, true);
    engine::Rigidbody& body = *rb;
    body.SetIsKinematic(false);
    const Vector3 p = transform().position();
    // Whole numbers from -1 to 0: the centre lies under the brick or up to one unit towards +x, +z.
    const int a = engine::Random::Range(-1, 1);
    const int b = engine::Random::Range(-1, 1);
    body.AddExplosionForce(500.0f, {p.x - static_cast<float>(a), p.y - 1.0f, p.z - static_cast<float>(b)}, 10.0f);
    Invoke("GetSmall", 3.2f, [this] { GetSmall(); });
}

void CollectableController::GetSmall() {
    engine::Tween::Scale(transform(), Vector3::zero(), 0.6f).OnComplete([self = engine::Ref<CollectableController>(this)] {
        if (CollectableController* c = self.get()) c->DestroyIt();
    });
}

void CollectableController::DestroyIt() {
    sceneObject().SetActive(false);
    _enemyType = EnemyType::None;
    CancelInvoke("GetSmall");
}

void CollectableController::FlyToPos(CastleController* go) {
    transform().SetParent(nullptr, true);
    // Requested now: the castle takes the point even if this brick is put away before it lands.
    go->GetDamage(1);
    // Heard and felt when it concerns the player: its own team's throws and hits on its castle.
    const bool felt = collecableType == UnitType::Player || go->castleType == UnitType::Player;
    // The castle is kept only when the hit is felt: two references fit the callback's own
    // storage, a third value would put it on the heap for every throw.
    ArcTo(go->transform().position())
        .OnComplete([self = engine::Ref<CollectableController>(this),
                     feltBy = felt ? engine::Ref<CastleController>(go) : engine::Ref<CastleController>()] {
            if (CastleController* k = feltBy.get(); k && !k->done) k->HitFeedback();
            if (CollectableController* c = self.get()) c->DestroyIt();
        });
}

engine::TweenHandle CollectableController::ArcTo(Vector3 target) {
    // Same end and time as a straight flight, lifted into an arc that clears the castle walls and
    // tumbling on the way, so a throw reads as a throw.
    const float distance = (target - transform().position()).magnitude();
    engine::Tween::LocalRotate(transform(), Vector3(200.0f, 90.0f, 0.0f), 0.25f);
    return engine::Tween::Jump(transform(), target, 1.2f + 0.18f * distance, 1, 0.25f);
}

void CollectableController::FlyforHeal(CastleController* go) {
    transform().SetParent(nullptr, true);
    ArcTo(go->transform().position())
        .OnComplete([self = engine::Ref<CollectableController>(this), castle = engine::Ref<CastleController>(go)] {
            if (CastleController* k = castle.get()) k->Heal(1);
            if (CollectableController* c = self.get()) c->DestroyIt();
        });
}

void CollectableController::Explode() {
    arena::Pool("CollectableController").GetGameObjectById(PoolID::PoofFX, transform().position(),
                                                            engine::Quaternion::identity());
    sceneObject().SetActive(false);
}

void CollectableController::OnTriggerEnter(engine::Collider& other) {
    if (other.CompareTag(ArenaTags::CastleFX))
        arena::Pool("CollectableController").GetGameObjectById(PoolID::PoofFX, transform().position(),
                                                                engine::Quaternion::identity());
}

void CollectableController::OnDisable() {
    // A pooled brick is handed out again: nothing scheduled on its last life may touch it.
    CancelInvoke("GetSmall");
    engine::Tween::Kill(transform());
    engine::Tween::Kill(*this);
    transform().SetLocalScale(Vector3::zero());
    transform().SetEulerAngles({1.0f, 1.0f, 1.0f});
    if (engine::Rigidbody* body = rb.get()) body->SetIsKinematic(true);
}

// ---- ColorChanger ----------------------------------------------------------------------------

void ColorChanger::Reflect(engine::FieldVisitor& v) {
    v.Field("mainColor", mainColor);
    v.Field("fallColor", fallColor);
    v.Field("_meshRenderer", _meshRenderer);
    v.Field("Type", Type);
}

namespace {
constexpr const char* kBaseColor = "_BaseColor";

// Progress after one frame; a duration of 0 or less completes on the next frame.
float FadeAdvance(float p, float duration) {
    if (duration <= 0) return 1.0f;
    return p + engine::Time::deltaTime() / duration;
}
}  // namespace

void ColorChanger::Fade(engine::Color a, engine::Color b, float duration) {
    engine::MeshRenderer* r = _meshRenderer.get();
    engine::Material* m = r ? r->material() : nullptr;
    if (!m || !isActiveAndEnabled()) return;
    // As the colour routine did: the start colour now, one step per frame, the end colour exactly.
    m->SetColor(kBaseColor, engine::Color::Lerp(a, b, 0.0f));
    fading_ = m;
    fadeFrom_ = a;
    fadeTo_ = b;
    fadeDuration_ = duration;
    fadeProgress_ = FadeAdvance(0.0f, duration);
}

void ColorChanger::Update() {
    // A material that is gone ends the fade without touching anything.
    engine::Material* m = fading_.get();
    if (!m) return;
    if (fadeProgress_ < 1.0f) {
        m->SetColor(kBaseColor, engine::Color::Lerp(fadeFrom_, fadeTo_, fadeProgress_));
        fadeProgress_ = FadeAdvance(fadeProgress_, fadeDuration_);
        return;
    }
    m->SetColor(kBaseColor, fadeTo_);
    fading_ = nullptr;
}

void ColorChanger::Start() { ResetColor(); }

void ColorChanger::OnEnable() {
    // The first enable is covered by Start.
    if (started()) ResetColor();
}

void ColorChanger::Unlock() { Fade(engine::Color::white(), mainColor, 0.4f); }
void ColorChanger::Crash() { Fade(mainColor, fallColor, 1.0f); }
void ColorChanger::ResetColor() { Fade(fallColor, mainColor, 0.0f); }
