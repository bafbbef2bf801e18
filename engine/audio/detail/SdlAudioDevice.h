#pragma once
// The SDL2 sound card back end (private to the audio layer; SDL stays in the .cpp). The device
// pulls interleaved stereo floats from a callback on SDL's audio thread; SDL converts to whatever
// the card wants.

#include <memory>
#include <string>

namespace engine::detail {

class SdlAudioDevice {
public:
    using Callback = void (*)(void* user, float* out, int frames);

    // Nullptr with `error` filled when audio cannot be opened (no driver, no device).
    static std::unique_ptr<SdlAudioDevice> Open(int sampleRate, int bufferFrames, Callback cb, void* user,
                                                std::string& error);
    ~SdlAudioDevice();  // stops the device; returns after the callback has finished
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    const std::string& driver() const { return driver_; }

private:
    SdlAudioDevice() = default;
    static void Trampoline(void* self, unsigned char* stream, int len);

    unsigned id_ = 0;
    Callback cb_ = nullptr;
    void* user_ = nullptr;
    std::string driver_;
};

}  // namespace engine::detail
