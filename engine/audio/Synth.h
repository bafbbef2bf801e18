#pragma once
// The game's sounds, made in code so that a build needs no recorded files: short effects and a
// 16 s music loop, all mono at 44.1 kHz. The same input always gives the same samples.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::Synth {

constexpr int kSampleRate = 44100;

AudioClipData CollectBlip();  // picking up a brick: a short rising blip
AudioClipData PutThud();      // laying a brick on a bridge step: a soft low knock
AudioClipData ThrowWhoosh();  // throwing a brick: a swept noise burst
AudioClipData HealChime();    // healing at a pad: a bell-like two-note chime
AudioClipData WinJingle();    // a level won: a rising arpeggio
AudioClipData FailTone();     // a level lost: a falling two-tone
AudioClipData ButtonClick();  // a UI button: a very short tick
AudioClipData MusicLoop();    // the background track; loops without a seam (16 s, 120 bpm)

// By name: "Collect", "Put", "Throw", "Heal", "Win", "Fail", "Click", "Music". Throws
// std::invalid_argument for any other name.
AudioClipData Make(const std::string& name);
const std::vector<std::string>& Names();

}  // namespace engine::Synth
