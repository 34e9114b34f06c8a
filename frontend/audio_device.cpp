// SDL audio output.
#include "frontend/audio_device.h"

#include <SDL.h>

namespace td::frontend {

// Opens a stereo float output whose callback has the mixer fill SDL's buffer. The audio subsystem
// stays initialised only while a device is open, so after a failure the destructor has nothing to
// undo.
AudioDevice::AudioDevice(Mixer& mixer) : mixer_(mixer) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = std::string("no sound (") + SDL_GetError() + ")";
        return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = mixer.sample_rate();
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioDevice::callback;
    want.userdata = this;
    // The final 0 allows no format changes, so SDL converts if it must and callback can count on
    // two float channels.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        error_ = std::string("no sound (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens devices paused; this starts the callbacks.
    SDL_PauseAudioDevice(device_, 0);
}

AudioDevice::~AudioDevice() {
    if (device_ != 0) {
        // Closing stops the callback, which uses this object and the mixer, so the mixer must live
        // until then.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioDevice::callback(void* user, unsigned char* stream, int bytes) {
    auto* self = static_cast<AudioDevice*>(user);
    // A frame is two floats, 8 bytes, so 8192 bytes ask for 1024 frames.
    self->mixer_.render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace td::frontend
