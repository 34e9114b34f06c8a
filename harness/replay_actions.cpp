// The window actions of older recordings: their lines and the one way to apply each.
#include "harness/replay_actions.h"

#include <cmath>
#include <cstdlib>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "game/mission/Game_Manager.h"

namespace touchdown {

namespace {

// Object paths are short; a longer one is damage.
constexpr std::size_t kMaxPathLength = 4096;

struct KindName {
    ActionKind kind;
    std::string_view name;
};
// Read in both directions: parse_action turns a word into its kind, kind_name turns a kind back
// into its word for error text. A kind without a row here cannot be parsed and prints as "?".
constexpr KindName kKinds[] = {{ActionKind::Press, "press"},
                               {ActionKind::Down, "down"},
                               {ActionKind::Up, "up"},
                               {ActionKind::Slider, "slider"},
                               {ActionKind::FocusLost, "focus-lost"}};

std::string_view kind_name(ActionKind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k.name;
    return "?";
}

bool pause_for_focus_loss() {
    // Between two frames, where the recordings of format 1 and 2 put it; the game's own rule decides.
    game::Game_Manager* manager = game::Game_Manager::instance;
    // The order matters: without a manager, or with a disabled one, the call is never made and the
    // result is false, meaning nothing changed.
    return manager && manager->enabled() && manager->pause_for_focus_loss();
}

// Splits off the next blank-separated word of `rest`.
std::string_view next_word(std::string_view& rest) {
    const auto end = rest.find(' ');
    const std::string_view word = rest.substr(0, end);
    // Without a further blank `end` is npos, and npos + 1 wraps to 0, so substr would hand back
    // the same word again; hence the explicit empty view. "slider 0x1p-1 UI/Bar" gives "slider"
    // and leaves "0x1p-1 UI/Bar". Two blanks in a row yield an empty word.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return word;
}

}  // namespace

bool apply_action(ActionKind kind, const td::SceneObject* target, float value) {
    // Comes before the null check because focus loss has no target; apply_replay_action passes
    // nullptr for it.
    if (kind == ActionKind::FocusLost) return pause_for_focus_loss();
    if (!target) return false;
    if (kind == ActionKind::Slider) {
        td::Slider* slider = target->get_component<td::Slider>();
        if (!slider) return false;
        const float before = slider->value;
        slider->set_value(value);
        // Compares what the slider holds afterwards, not the value asked for, so setting the value
        // it already has reports no change.
        return slider->value != before;
    }
    td::Button* button = target->get_component<td::Button>();
    if (!button) return false;
    switch (kind) {
        case ActionKind::Press:
            return button->press();
        case ActionKind::Down:
            return button->pointer_down();
        case ActionKind::Up:
            return button->pointer_up();
        default:
            return false;
    }
}

bool is_action_line(std::string_view line) {
    // The bare word counts too, so that parse_action can report the missing kind; "actions" does
    // not match.
    return line == "action" || line.starts_with("action ");
}

// Leaves before_frame at 0: the line does not say which frame it precedes, so the caller has to
// fill that in.
ReplayAction parse_action(std::string_view line, const std::string& source, std::size_t number) {
    // Never returns normally; the checks below rely on the throw to stop parsing.
    const auto fail = [&](const std::string& what) -> void {
        throw std::runtime_error(source + ", line " + std::to_string(number) + ": " + what);
    };
    ReplayAction action;
    action.line = number;
    std::string_view rest = line;
    next_word(rest);  // "action"
    const std::string_view kind = next_word(rest);
    if (kind.empty()) fail("the action line ends where the kind of action should be");
    bool known = false;
    for (const KindName& k : kKinds)
        if (k.name == kind) action.kind = k.kind, known = true;
    if (!known) fail("unknown action '" + std::string(kind) + "' (press, down, up, slider or focus-lost)");
    if (action.kind == ActionKind::FocusLost) {
        if (!rest.empty()) fail("unexpected '" + std::string(rest) + "' after focus-lost");
        return action;
    }
    if (action.kind == ActionKind::Slider) {
        // strtof needs a terminated string; run on the view itself it could read on into the
        // object path.
        const std::string text(next_word(rest));
        if (text.empty()) fail("the slider action ends where its value should be");
        char* end = nullptr;
        action.value = std::strtof(text.c_str(), &end);
        // The whole word must be consumed, so "0x1p-1" gives 0.5 while "0.5x" fails. The finite
        // test also rejects "inf", "nan" and numbers too large for a float.
        if (end != text.c_str() + text.size() || !std::isfinite(action.value))
            fail("bad slider value '" + text + "' (a finite number)");
    }
    if (rest.empty()) fail("the " + std::string(kind) + " action ends where its object path should be");
    if (rest.size() > kMaxPathLength)
        fail("the object path is longer than " + std::to_string(kMaxPathLength) + " characters");
    // The cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative where char is
    // signed and being taken for control characters.
    for (char c : rest)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            fail("the object path holds a control character");
    action.path = std::string(rest);
    return action;
}

bool apply_replay_action(td::Engine& engine, const ReplayAction& action, const std::string& source) {
    if (action.kind == ActionKind::FocusLost) return apply_action(action.kind, nullptr);
    td::SceneObject* target = engine.world().find_path(action.path);
    const bool slider = action.kind == ActionKind::Slider;
    // Checked here because apply_action merely returns false for a missing target or component,
    // which would let a replay drift from its recording unnoticed. After this check, false means
    // the action changed nothing.
    if (!target || (slider ? target->get_component<td::Slider>() == nullptr
                           : target->get_component<td::Button>() == nullptr))
        throw ReplayError(source + ", line " + std::to_string(action.line) + ": the " +
                          std::string(kind_name(action.kind)) + " action names \"" + action.path +
                          "\", which is no " + (slider ? "slider" : "button") + " of scene " +
                          std::to_string(engine.scenes().active_index()));
    return apply_action(action.kind, target, action.value);
}

}  // namespace touchdown
