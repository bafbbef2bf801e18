#pragma once
// The player's three switches (sound effects, music, vibration), a data asset held by the root
// manager. Stored as "SoundFxState", "MusicState" and "VibrationState": 1 on, anything else off,
// absent on. The vibration switch also gates the haptic pulses.

#include "engine/core/SceneObject.h"
#include "framework/managers/ManagedService.h"
#include "services/audio/VolumeControl.h"

class SettingsManager : public engine::Asset, public Tandrix::Managers::ManagedService, public SoundSwitches {
public:
    bool vibOn = true;
    bool soundFx = true;
    bool music = true;

    void Reflect(engine::FieldVisitor& v) override;

    // Reads the stored switches and announces the vibration switch (VibrationChange).
    void Initialize() override;

    bool VibOn() const { return vibOn; }
    bool SoundFx() const override { return soundFx; }
    bool Music() const override { return music; }
    // Store and apply; the volume fades over 0.5 s to 0 dB (on) or -80 dB (off).
    void SetSoundFx(bool v);
    void SetMusic(bool v);
    // Stores the vibration switch, applies it to the haptics and announces it.
    void ChangeVib(bool newVib);

    // The root manager's settings, or nullptr.
    static SettingsManager* Current();

    static constexpr float kOnVolume = 0.0f;
    static constexpr float kOffVolume = -80.0f;
    static constexpr float kVolumeFade = 0.5f;

private:
    static VolumeControl* Volumes();
};
