#pragma once
// A sound player on a scene object. Play() plays the clip from its start (restarting it if it
// is already playing); PlayOneShot() plays any clip once on top of whatever the source plays,
// and one-shots overlap each other. Volume, pitch, mute and loop can change at any time and are
// heard from the next frame. Pitch is the playback rate (2 = twice as fast, an octave up).
//
// Playback runs in real time, unaffected by the time scale. A source that is disabled or whose
// object goes inactive stops; one that is not active and enabled does not start.

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Behaviour.h"

namespace engine {

class AudioSystem;

class AudioSource : public Behaviour {
public:
    static constexpr float kMaxPitch = 8.0f;

    Ref<AudioClip> clip;
    Ref<AudioMixerGroup> outputAudioMixerGroup;  // none: straight to the output
    float volume = 1.0f;                         // 0-1
    float pitch = 1.0f;                          // playback rate, 0-8
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;

    ~AudioSource() override;
    void Reflect(FieldVisitor& v) override;

    void Play();
    void Stop();  // the clip and every one-shot
    void Pause();
    void UnPause();
    // Throws std::invalid_argument when `oneShot` is null.
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);

    // The clip or a one-shot is sounding (a paused source is not playing).
    bool isPlaying() const;
    // Seconds into the clip (0 when it is not playing); setting seeks the playing clip.
    float time() const;
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    AudioSystem* Sys();
    AudioSystem* system_ = nullptr;
    int slot_ = -1;  // the system's index for this source
};

}  // namespace engine
