#pragma once
// The two sides of the player's sound switches, as the audio side sees them. VolumeControl is
// what the settings need from the audio: the two mixer attenuations, in dB (0 full, -80 silent),
// moved over real seconds; the game's audio manager implements it. SoundSwitches is what the
// audio needs from the settings: the stored switches, read when it starts; the settings manager
// implements it. Each finds the other through the root manager, so neither folder depends on
// the other's implementation.

class VolumeControl {
public:
    virtual ~VolumeControl() = default;
    virtual void SetSoundVolume(float volume, float duration) = 0;
    virtual void SetMusicVolume(float volume, float duration) = 0;
};

class SoundSwitches {
public:
    virtual ~SoundSwitches() = default;
    virtual bool SoundFx() const = 0;
    virtual bool Music() const = 0;
};
