#pragma once
// The audio layer's free functions: decibel conversion, the built-in game clips and type
// registration.
//
// Sounds play in real time: the time scale does not slow, pause or stop them. Game code that
// wants sound to stop on pause pauses its sources (or lowers a mixer group).

#include <string>
#include <vector>

namespace engine {

class AudioClip;

namespace Audio {

// 10^(dB/20); -80 dB and below is exact silence.
float DbToGain(float db);
// 20 log10(gain); silence (gain <= 0.0001) is -80 dB.
float GainToDb(float gain);

// The synthesised clip of that name, made on first ask and kept for the run (44.1 kHz mono).
// Throws std::invalid_argument naming the unknown name and the known ones.
AudioClip* BuiltinClip(const std::string& name);
const std::vector<std::string>& BuiltinClipNames();

}  // namespace Audio

// Registers AudioSource, AudioClip, AudioMixer, AudioMixerGroup and MixerGroupProperty under their
// content names (idempotent).
void RegisterAudioTypes();

}  // namespace engine
