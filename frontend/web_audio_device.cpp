// The browser's sound output: a Web Audio context whose script processor pulls samples from the
// Mixer as SDL's callback does on the desktop (here on the page's one thread, between frames).
// Browsers start such a context suspended until the player touches the page, so the first tap,
// click or key anywhere resumes it (web/page.js tells the player so).
#include <emscripten.h>

#include "frontend/audio_device.h"

namespace {
td::frontend::AudioDevice* the_device = nullptr;
td::frontend::Mixer* the_mixer = nullptr;
}  // namespace

// Called by the processor with room for `frames` stereo frames, interleaved.
extern "C" EMSCRIPTEN_KEEPALIVE void td_web_audio_render(float* out, int frames) {
    if (the_mixer) the_mixer->render(out, frames);
}

// clang-format off
EM_JS(int, td_web_audio_open, (int rate), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    let context;
    try {
        context = new Context({sampleRate: rate});
    } catch (e) {
        return 0;
    }
    const frames = 1024;
    const node = context.createScriptProcessor(frames, 0, 2);
    const buffer = _malloc(frames * 2 * 4);
    node.onaudioprocess = function(event) {
        _td_web_audio_render(buffer, frames);
        const samples = HEAPF32.subarray(buffer >> 2, (buffer >> 2) + frames * 2);
        const left = event.outputBuffer.getChannelData(0), right = event.outputBuffer.getChannelData(1);
        for (let i = 0; i < frames; ++i) {
            left[i] = samples[2 * i];
            right[i] = samples[2 * i + 1];
        }
    };
    node.connect(context.destination);
    const resume = function() {
        if (context.state !== 'running') context.resume();
    };
    for (const kind of ['pointerdown', 'touchend', 'mousedown', 'keydown'])
        document.addEventListener(kind, resume, {capture: true, passive: true});
    Module['touchdownAudio'] = context;
    return 1;
});

EM_JS(void, td_web_audio_close, (), {
    const context = Module['touchdownAudio'];
    if (context) context.close();
    Module['touchdownAudio'] = null;
});
// clang-format on

namespace td::frontend {

AudioDevice::AudioDevice(Mixer& mixer) : mixer_(mixer) {
    if (the_device || !td_web_audio_open(mixer.sample_rate())) {
        error_ =
            the_device ? "no sound (the page's sound is in use)" : "no sound (this browser has no Web Audio)";
        return;
    }
    the_device = this;
    the_mixer = &mixer_;
    device_ = 1;
}

AudioDevice::~AudioDevice() {
    if (the_device != this) return;
    td_web_audio_close();
    the_device = nullptr;
    the_mixer = nullptr;
}

}  // namespace td::frontend
