/*
 * Keeps a castle's points and decides what its fall means for the level. Damage comes in through
 * GetDamage, which after a delay runs HitStep; hits and heals move CastleHP and troop in opposite
 * directions, redraw through ShowState and report progress for enemy castles. That progress is
 * summed over a list shared by all castles, kept by Awake and OnDestroy. Start takes maxhp and the
 * fill scale from the starting points, so it has to run before the first hit. Once Fall has set
 * done, hits and heals are ignored.
 */
#include "arena/CastleController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "arena/ArenaEvents.h"
#include "arena/ArenaIds.h"
#include "arena/CollectableSpawner.h"
#include "arena/IngameManager.h"
#include "engine/platform/Haptics.h"
#include "presentation/camera/ScreenShake.h"
#include "services/Feedback.h"
#include "framework/events/EventRunner.h"
#include "framework/utility/Delayer.h"

using Tandrix::Managers::Events::EventRunner;

void CastleController::Reflect(engine::FieldVisitor& v) {
    v.Field("CastleHP", CastleHP);
    v.Field("maxhp", maxhp);
    v.Field("HPText", HPText);
    v.Field("castleType", castleType);
    v.Field("enemyType", enemyType);
    v.Field("anim", anim);
    v.Field("tower", tower);
    v.Field("castleMesh", castleMesh);
    v.Field("CastleCrash", CastleCrash);
    v.Field("activateRing", activateRing);
    v.Field("attachedAI", attachedAI);
    v.Field("collectableSpawner", collectableSpawner);
    v.Field("hitFX", hitFX);
}

void CastleController::Start() {
    if (engine::Renderer* mesh = castleMesh.get())
        if (engine::Material* m = mesh->material()) m->SetFloat("_FillAmount", 1.0f);
    if (engine::Text* t = HPText.get()) t->text = std::to_string(CastleHP);
    // Whole numbers first: 100 points lose 1/109 of the fill per point, so a sliver stays at 0.
    const int32_t denominator = CastleHP + (9 * CastleHP) / 100;
    // With 10 points the whole-number division adds nothing, so each point takes 1/10 of the fill;
    // a castle without points gets 0 instead of a division by zero.
    multiplyamount = denominator > 0 ? 1.0f / static_cast<float>(denominator) : 0.0f;
    maxhp = CastleHP;
    if (castleType == UnitType::Player)
        if (engine::SpriteRenderer* ring = activateRing.get()) ring->sceneObject().SetActive(false);
}

namespace {
// The castles of the running levels: progress is summed over them on every change of points.
std::vector<CastleController*>& Castles() {
    static std::vector<CastleController*> list;
    return list;
}
}  // namespace

void CastleController::Awake() { Castles().push_back(this); }

void CastleController::OnDestroy() {
    auto& list = Castles();
    // The list holds plain pointers, so a destroyed castle must be taken out or the next sum would
    // read freed memory.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

float CastleController::EnemyProgress() {
    int64_t total = 0, left = 0;
    for (const CastleController* c : Castles()) {
        if (c->castleType != UnitType::Enemy) continue;
        total += std::max(c->maxhp, 0);
        // A hit larger than the points left takes CastleHP below 0; the clamp stops that from
        // cutting into what other castles have left. Two enemy castles of 100 with 0 and 50 left
        // give 1 - 50/200 = 0.75.
        left += std::clamp(c->CastleHP, 0, std::max(c->maxhp, 0));
    }
    return total > 0 ? 1.0f - static_cast<float>(left) / static_cast<float>(total) : 0.0f;
}

void CastleController::ReportProgress() const {
    if (castleType != UnitType::Enemy) return;
    // Sent as whole thousandths: 0.75 becomes 750.
    Tandrix::Managers::Events::IntArgs args(static_cast<int32_t>(std::lround(EnemyProgress() * 1000.0f)));
    EventRunner::ProgressChange(&args);
}

void CastleController::GetDamage(int amount) {
    // The delay equals the flight time of a thrown brick, so the points drop as it lands. The
    // callback holds a reference it checks, so a castle gone by then is skipped.
    Tandrix::Utility::Delayer::Delay(0.25f, [self = engine::Ref<CastleController>(this), amount] {
        if (CastleController* c = self.get()) c->HitStep(amount);
    }, this);
}

void CastleController::ShowState() {
    if (engine::Renderer* mesh = castleMesh.get())
        if (engine::Material* m = mesh->material())
            m->SetFloat("_FillAmount", 1.0f - multiplyamount * static_cast<float>(troop));
    if (engine::Text* t = HPText.get()) t->text = std::to_string(CastleHP);
}

void CastleController::HitStep(int amount) {
    if (done) return;
    // Reaching 0 does not fell the castle; the next hit does. With hits of 1, a castle of 100
    // falls on the 101st, and until then Heal can still raise it.
    if (CastleHP >= 1) {
        if (engine::Animator* a = anim.get()) a->SetTrigger("Damage");
        CastleHP -= amount;
        troop += amount;
        ShowState();
        ReportProgress();
        return;
    }
    Fall();
}

void CastleController::HitFeedback() {
    if (engine::ParticleSystem* fx = hitFX.get()) fx->Emit(12);
    Feedback::Sound(ArenaSounds::CastleHit);
    ScreenShake::Shake(ScreenShake::kHitShake, 0.15f);
}

void CastleController::Fall() {
    Feedback::Sound(ArenaSounds::CastleFall);
    ScreenShake::Shake(ScreenShake::kFallShake, 0.7f);
    if (castleType == UnitType::Player) {
        engine::Haptics::Get().Failure();
        EventRunner::LevelFail();
    } else if (castleType == UnitType::Enemy) {
        IngameManager* manager = IngameManager::Instance();
        // With several islands a fallen enemy castle only shuts down its own computer character
        // and spawner and announces its team; otherwise its fall wins the level at once.
        if (manager && manager->multiIsland) {
            if (engine::Behaviour* ai = attachedAI.get()) ai->sceneObject().SetActive(false);
            if (CollectableSpawner* s = collectableSpawner.get()) s->sceneObject().SetActive(false);
            EnemyTypeArgs args(enemyType);
            ArenaEventRunner::TowerDetroyed(&args);
        } else {
            engine::Haptics::Get().Success();
            EventRunner::LevelSuccess();
        }
    }
    // The ruins are detached before the castle is switched off below, since a child would be
    // hidden along with it.
    if (engine::SceneObject* ruins = CastleCrash.get()) {
        ruins->SetActive(true);
        ruins->transform().SetParent(nullptr, true);
    }
    sceneObject().SetActive(false);
    done = true;
}

void CastleController::Heal(int amount) {
    // The ceiling is tested before adding, so it holds exactly for the single points FlyforHeal
    // gives.
    if (done || CastleHP >= maxhp) return;
    CastleHP += amount;
    troop -= amount;
    ShowState();
    ReportProgress();
}

// Only the tint changes here; whether the ring shows depends on its scene object, which Start
// turns off for a player castle.
void CastleController::ActivateRing() { activateRing->color = engine::Color(0, 1, 0, 1); }

void CastleController::DectivateRing() { activateRing->color = engine::Color(1, 1, 1, 1); }
