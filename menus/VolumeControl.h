#pragma once
// What the settings need from the audio side: the two mixer attenuations, in dB (0 full, -80
// silent), moved over real seconds. The game's audio manager implements it; the settings reach
// it through the root manager's audioManager reference, so this folder does not depend on it.

class VolumeControl {
public:
    virtual ~VolumeControl() = default;
    virtual void SetSoundVolume(float volume, float duration) = 0;
    virtual void SetMusicVolume(float volume, float duration) = 0;
};
