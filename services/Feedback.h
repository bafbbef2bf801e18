#pragma once
// The one place gameplay asks to be heard: a sound through the audio manager, which follows the
// sound switch. Skipped quietly when nothing is there to play it: a test without a root manager,
// an audio table without the sound. (Shakes of the camera: presentation/camera/ScreenShake.h.)

#include "services/audio/AudioID.h"

class Feedback {
public:
    static void Sound(Tandrix::Managers::AudioID id);
};
