#pragma once
// 16-bit PCM WAV files, mono or stereo. Reading is strict: anything other than a well-formed
// RIFF/WAVE file with a PCM 16-bit "fmt " chunk and a complete "data" chunk is an error whose
// message names the file and what is wrong with it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class WavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Wav {

// `label` names the file in errors (a content path, say).
AudioClipData Decode(const std::vector<uint8_t>& bytes, const std::string& label);
AudioClipData ReadFile(const std::string& fileSystemPath, const std::string& label);
inline AudioClipData ReadFile(const std::string& fileSystemPath) {
    return ReadFile(fileSystemPath, fileSystemPath);
}

// Samples are clamped to [-1, 1] and rounded to the nearest 16-bit step (x * 32768, at most 32767).
std::vector<uint8_t> Encode(const AudioClipData& clip);
// Written through a temporary file and a rename, so a failed write leaves no half file behind.
void WriteFile(const std::string& fileSystemPath, const AudioClipData& clip);

}  // namespace Wav
}  // namespace engine
