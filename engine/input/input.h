// Input: the engine system that takes each frame's input from its source at the start of the frame
// (step 1 of the frame order) and serves it to components for the rest of the frame. Without a
// source every frame is the default state: no touches, no keys, a 1280x720 screen, axes at 0.
#pragma once

#include <memory>
#include <string_view>

#include "engine/input/input_source.h"
#include "engine/runtime/system.h"

namespace td {

class Input : public EngineSystem {
  public:
    Input() = default;
    explicit Input(std::unique_ptr<InputSource> source) : source_(std::move(source)) {}

    void set_source(std::unique_ptr<InputSource> source) { source_ = std::move(source); }
    InputSource* source() const { return source_.get(); }
    // The source as its own type, or null when it is another kind. Looks through sources that
    // wrap another (a recorder), so a script still finds its scripted input while recording.
    template <class T>
    T* source_as() const {
        for (InputSource* s = source_.get(); s; s = s->wrapped_source())
            if (T* t = dynamic_cast<T*>(s)) return t;
        return nullptr;
    }

    void begin_frame(Engine& engine) override;
    // Takes the next frame's input outside the engine's loop (tests of sources and recorders).
    void advance(std::uint64_t frame);

    const InputState& state() const { return current_; }
    // How many frames of input have been taken: a cache of this frame's input holds while it stands.
    std::uint64_t frames_taken() const { return frames_taken_; }
    const InputState& previous_state() const { return previous_; }

    int touch_count() const { return current_.touch_count; }
    const Touch& touch(int i) const { return current_.touch(i); }
    const Touch* find_touch(int finger_id) const { return current_.find_touch(finger_id); }
    int screen_width() const { return current_.screen_width; }
    int screen_height() const { return current_.screen_height; }
    bool back_key_down() const { return current_.back_key_down; }
    bool focus_lost() const { return current_.focus_lost; }
    bool key(Key k) const { return current_.key(k); }
    bool key_down(Key k) const { return current_.key_down(k); }
    bool key_up(Key k) const { return current_.key_up(k); }
    static int axis_index(std::string_view name) { return InputState::axis_index(name); }
    float axis(int index) const { return current_.axis(index); }
    float axis(Axis a) const { return current_.axis(a); }
    float axis(std::string_view name) const { return current_.axis(name); }  // not for per-frame code
    // Only the primary button (0) exists; others are never down.
    bool mouse_button(int button) const { return button == 0 && current_.mouse_held; }
    bool mouse_button_down(int button) const { return button == 0 && current_.mouse_down; }
    bool mouse_button_up(int button) const { return button == 0 && current_.mouse_up; }
    Vec2 mouse_position() const { return current_.mouse_position; }
    Vec3 acceleration() const { return current_.acceleration; }

  private:
    std::unique_ptr<InputSource> source_;
    InputState current_;
    InputState previous_;
    std::uint64_t frames_taken_ = 0;
};

}  // namespace td
