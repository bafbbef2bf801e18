/*
 * Keeps the three player switches in step between the preferences, the fields and the systems they
 * control. Initialize loads all three but applies only vibration; the volumes are touched only by
 * SetSoundFx and SetMusic. Each setter stores its value and updates the field, then passes it on
 * to the mixer or the haptics.
 */
#include "menus/SettingsManager.h"

#include "engine/core/Log.h"
#include "engine/core/WorldAccess.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Prefs.h"
#include "framework/events/EventRunner.h"
#include "framework/managers/MainManager.h"

namespace {
constexpr const char* kVibrationKey = "VibrationState";
constexpr const char* kSoundKey = "SoundFxState";
constexpr const char* kMusicKey = "MusicState";

bool ReadSwitch(const char* key) {
    return engine::Prefs::GetInt(key, 1) == 1;
}
}  // namespace

void SettingsManager::Reflect(engine::FieldVisitor& v) {
    v.Field("vibOn", vibOn);
    v.Field("soundFx", soundFx);
    v.Field("music", music);
}

SettingsManager* SettingsManager::Current() {
    // Checked before the root manager is looked up, so that a call made without a world gets
    // nullptr.
    if (!engine::CurrentWorldOrNull()) return nullptr;
    auto* root = Tandrix::Managers::MainManager::Existing();
    return root ? root->SettingsManager().As<SettingsManager>() : nullptr;
}

VolumeControl* SettingsManager::Volumes() {
    auto* root = Tandrix::Managers::MainManager::Existing();
    // Looked up on each call instead of being cached; a missing root manager or an audio manager
    // that is no VolumeControl gives nullptr.
    return root ? root->AudioManager().As<VolumeControl>() : nullptr;
}

void SettingsManager::Initialize() {
    vibOn = ReadSwitch(kVibrationKey);
    soundFx = ReadSwitch(kSoundKey);
    music = ReadSwitch(kMusicKey);
    engine::Haptics::Get().SetEnabled(vibOn);
    Tandrix::Managers::Events::EventRunner::ChangeVibMode(vibOn);
}

void SettingsManager::SetSoundFx(bool v) {
    // Stored before the audio manager is looked up, so the choice is kept even when there is no
    // mixer to apply it to.
    engine::Prefs::SetInt(kSoundKey, v ? 1 : 0);
    soundFx = v;
    if (VolumeControl* volumes = Volumes())
        volumes->SetSoundVolume(v ? kOnVolume : kOffVolume, kVolumeFade);
    else
        engine::Log("SettingsManager: no audio manager, the sound switch is stored only");
}

void SettingsManager::SetMusic(bool v) {
    engine::Prefs::SetInt(kMusicKey, v ? 1 : 0);
    music = v;
    if (VolumeControl* volumes = Volumes())
        volumes->SetMusicVolume(v ? kOnVolume : kOffVolume, kVolumeFade);
    else
        engine::Log("SettingsManager: no audio manager, the music switch is stored only");
}

void SettingsManager::ChangeVib(bool newVib) {
    vibOn = newVib;
    engine::Prefs::SetInt(kVibrationKey, newVib ? 1 : 0);
    // A player who switches vibration off expects no pulses at all.
    engine::Haptics::Get().SetEnabled(newVib);
    // Announced last, when the field, the stored value and the haptics already agree for any
    // listener that reads them.
    Tandrix::Managers::Events::EventRunner::ChangeVibMode(vibOn);
}
