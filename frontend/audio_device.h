// AudioDevice: SDL's audio output pulling samples from a Mixer on SDL's audio thread. A machine
// without sound opens nothing and the game plays on silently.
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
    static void callback(void* user, unsigned char* stream, int bytes);
    Mixer& mixer_;
    unsigned device_ = 0;
    std::string error_;
};

}  // namespace td::frontend
