/*
 * Opens SDL's default output device for stereo float sound and passes each request for samples to
 * the owner's callback. Open starts playback, and the destructor closes the device before
 * releasing the audio subsystem.
 */
#include "engine/audio/detail/SdlAudioDevice.h"

#include <SDL.h>

namespace engine::detail {

void SdlAudioDevice::Trampoline(void* self, unsigned char* stream, int len) {
    auto* d = static_cast<SdlAudioDevice*>(self);
    // len counts bytes and a frame is two floats, so 4096 bytes become 4096 / 8 = 512 frames.
    d->cb_(d->user_, reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(int sampleRate, int bufferFrames, Callback cb,
                                                     void* user, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioDevice> d(new SdlAudioDevice());
    d->cb_ = cb;
    d->user_ = user;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(bufferFrames);
    want.callback = &SdlAudioDevice::Trampoline;
    want.userdata = d.get();
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts our format to the card's.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        error = SDL_GetError();
        // d still has id_ 0 here, so its destructor will not release the subsystem; this call
        // must.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    d->id_ = id;
    const char* name = SDL_GetCurrentAudioDriver();
    d->driver_ = name ? name : "";
    // SDL opens devices paused, so no callback runs until this line, after the fields are set.
    SDL_PauseAudioDevice(id, 0);
    return d;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (id_) {
        SDL_CloseAudioDevice(id_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

}  // namespace engine::detail
