#pragma once
// The moment a level ends, as seen from the camera: confetti bursts over the view on a win, a
// slow grey drizzle of dust falls on a loss. The effects are authored children of the camera; the
// first result of a level wins, like the result panels.

#include <vector>

#include "engine/anim/ParticleSystem.h"
#include "framework/events/EventArgs.h"
#include "framework/utility/QXMonoBehaviour.h"

class ResultMoment : public Tandrix::Utility::QXMonoBehaviour {
public:
    std::vector<engine::Ref<engine::ParticleSystem>> confetti;  // authored, played on a win
    std::vector<engine::Ref<engine::ParticleSystem>> gloom;     // authored, played on a loss

    void Reflect(engine::FieldVisitor& v) override;
    void OnSceneLoadComplete() override;

    void Won(Tandrix::Managers::Events::EventArgs* args);
    void Lost(Tandrix::Managers::Events::EventArgs* args);
    void Started(Tandrix::Managers::Events::EventArgs* args);
    bool ended() const { return ended_; }

private:
    bool ended_ = false;
};
