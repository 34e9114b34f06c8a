// What the window once did to the game besides feeding the engine's input: pressing, holding and
// releasing the game's own buttons for keys and controllers (and for buttons only the window's
// layout can hit-test), moving the throttle slider, and pausing a mission when the window loses
// focus. Recordings of version 2 hold these as action lines; the headless replayer reads them back
// and applies them through apply_action at the same point, between two frames. Today every key
// reaches the game as input, so no recording is written with them.
//
// In a recording an action is one line between the frame lines:
//
//   action press <object path>          a click (down and up) of the Button there
//   action down <object path>           the Button pressed down and held
//   action up <object path>             the held Button let go
//   action slider <value> <object path> the Slider there set to value (a C hexadecimal float)
//   action focus-lost                   the window lost focus
//
// The path runs to the end of the line, so object names may hold blanks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace td {
class Engine;
class SceneObject;
}  // namespace td

namespace touchdown {

enum class ActionKind : std::uint8_t { Press, Down, Up, Slider, FocusLost };

// An action as a replay file holds it.
struct ReplayAction {
    ActionKind kind = ActionKind::Press;
    std::string path;  // empty for focus-lost
    float value = 0.0f;
    // Applied before this frame of the recording; the frame count means after the last one.
    std::size_t before_frame = 0;
    std::size_t line = 0;  // where the file holds it, for errors
};

// A recording that cannot be replayed as written (an action naming an object the scene does not
// have); the message names the file and the line.
class ReplayError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Applies one action to `target` (a Button, or a Slider for ActionKind::Slider; unused for
// focus-lost). Returns whether it changed anything: a button that ran its bindings, a mission the
// focus loss paused. A target without the component the action needs does nothing.
bool apply_action(ActionKind kind, const td::SceneObject* target, float value = 0.0f);

// Reads an action line; throws std::runtime_error naming `source` and the line.
ReplayAction parse_action(std::string_view line, const std::string& source, std::size_t number);
// Whether a recording's line is an action line.
bool is_action_line(std::string_view line);

// Resolves the action's object in the scene now loaded and applies it. Throws ReplayError when
// the path names no object with the component the action needs.
bool apply_replay_action(td::Engine& engine, const ReplayAction& action, const std::string& source);

}  // namespace touchdown
