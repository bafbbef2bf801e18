// The WAV reader: any bytes decode or are refused with a WavError, and a decoded clip encodes
// and decodes back to the same samples.
#include <vector>

#include "FuzzSupport.h"
#include "engine/audio/Wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    engine::AudioClipData clip;
    try {
        clip = engine::Wav::Decode(bytes, "fuzz.wav");
    } catch (const engine::WavError&) {
        return 0;
    }
    engine::AudioClipData again = engine::Wav::Decode(engine::Wav::Encode(clip), "again.wav");
    if (again.sampleRate != clip.sampleRate || again.channels != clip.channels || again.samples != clip.samples)
        fuzz::Broken("a decoded clip does not survive encoding");
    return 0;
}
