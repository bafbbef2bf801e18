/*
 * Forwards a shake only when a shaker is registered and haptics are enabled.
 */
#include "presentation/camera/ScreenShake.h"

#include "engine/platform/Haptics.h"

void ScreenShake::Shake(float strength, float duration) {
    if (!shaker_ || !engine::Haptics::Get().enabled()) return;
    shaker_->Shake(strength, duration);
}
