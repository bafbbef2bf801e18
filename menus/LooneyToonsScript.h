#pragma once
// The iris of the loading transition: only the width of its element is animated, on real time.
// Closing ends by raising the reload (LevelFinish for the next level, else LevelRestart); a close
// cut short by an open raises nothing.

#include "engine/core/Behaviour.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/RectTransform.h"

class LooneyToonsScript : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> looneyToonsTransition;
    float _ltTransitionWidth = 0.0f;  // the open width, taken on creation
    engine::TweenHandle _currentTransitionTween;

    void Reflect(engine::FieldVisitor& v) override;
    void Awake() override;

    void CloseTheCircle(float appearTime, bool finishGame);
    void OpenTheCircle(float disappearTime);

    float CurrentWidth() const;

private:
    engine::TweenHandle TweenWidth(float to, float duration);
};
