// AudioDevice: the sound output pulling samples from a Mixer: SDL's on its audio thread on the
// desktop (audio_device.cpp), Web Audio's on the page's thread in the browser
// (web_audio_device.cpp). A machine without sound opens nothing and the game plays on silently.
#pragma once

#include <string>

#include "frontend/mixer.h"

namespace td::frontend {

class AudioDevice {
  public:
    // Opens the default output; on failure `ok()` is false and `error()` says why in one line.
    explicit AudioDevice(Mixer& mixer);
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    ~AudioDevice();

    bool ok() const { return device_ != 0; }
    const std::string& error() const { return error_; }

  private:
    static void callback(void* user, unsigned char* stream, int bytes);  // SDL's
    Mixer& mixer_;
    unsigned device_ = 0;  // SDL's device; in the browser 1 once the context is made
    std::string error_;
};

}  // namespace td::frontend
