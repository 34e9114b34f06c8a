// Lookups on a frame's input and the bitwise comparison used to check replays.
#include "engine/input/input_state.h"

#include "engine/math/scalar.h"

namespace td {

// Maps keys, axes and touch phases between values and names, searches the fixed arrays of an
// InputState and compares two states bit for bit. The name lookups walk small constant tables in
// index order, so a name's position in its table is the numeric value of its enumerator. A failed
// lookup gives -1, null or "?" and never throws. Touch slots fill from the front through
// add_touch, and touch_count then bounds what find_touch and identical read.
const char* to_string(TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            return "Began";
        case TouchPhase::Moved:
            return "Moved";
        case TouchPhase::Stationary:
            return "Stationary";
        case TouchPhase::Ended:
            return "Ended";
        case TouchPhase::Cancelled:
            return "Cancelled";
    }
    return "?";
}

namespace {
// Entry i is the name of the Key whose value is i, so the order here must follow the enumerators
// exactly: Key::Digit0 has value 26 and kKeyNames[26] is "Digit0". A key added to the enum without
// a name here still compiles, but leaves an empty name at the end and shifts the names after the
// gap.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {"A",
                                                               "B",
                                                               "C",
                                                               "D",
                                                               "E",
                                                               "F",
                                                               "G",
                                                               "H",
                                                               "I",
                                                               "J",
                                                               "K",
                                                               "L",
                                                               "M",
                                                               "N",
                                                               "O",
                                                               "P",
                                                               "Q",
                                                               "R",
                                                               "S",
                                                               "T",
                                                               "U",
                                                               "V",
                                                               "W",
                                                               "X",
                                                               "Y",
                                                               "Z",
                                                               "Digit0",
                                                               "Digit1",
                                                               "Digit2",
                                                               "Digit3",
                                                               "Digit4",
                                                               "Digit5",
                                                               "Digit6",
                                                               "Digit7",
                                                               "Digit8",
                                                               "Digit9",
                                                               "Space",
                                                               "Enter",
                                                               "Tab",
                                                               "Backspace",
                                                               "Escape",
                                                               "Up",
                                                               "Down",
                                                               "Left",
                                                               "Right",
                                                               "PageUp",
                                                               "PageDown",
                                                               "ControllerA",
                                                               "ControllerB",
                                                               "ControllerX",
                                                               "ControllerY",
                                                               "ControllerLeftShoulder",
                                                               "ControllerRightShoulder",
                                                               "ControllerBack",
                                                               "ControllerStart"};
}  // namespace

// The range check covers Key::Count and values cast from a larger number. The view points at a
// string literal, so callers may keep it.
std::string_view key_name(Key k) {
    const auto i = static_cast<std::size_t>(k);
    return i < kKeyNames.size() ? kKeyNames[i] : std::string_view("?");
}

// Matches the exact spelling, case included: "Digit7" gives 33, "digit7" gives -1. Check for -1
// before casting the result to Key, since key_bit needs a shift below 64.
int key_index(std::string_view name) {
    for (int i = 0; i < kKeyCount; ++i)
        if (kKeyNames[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

// The names in kAxisNames contain spaces, unlike the enumerators: "Mouse X" gives 2 while "MouseX"
// gives -1. InputState::axis reads index -1 as 0, so an unknown name looks like an axis at rest.
int InputState::axis_index(std::string_view name) {
    for (int i = 0; i < kAxisCount; ++i)
        if (kAxisNames[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

// touch_count is also the index of the first free slot. A refused touch leaves the state
// unchanged, and a finger id that is already present is not looked for, so keeping ids unique is
// up to the caller.
bool InputState::add_touch(const Touch& t) {
    if (touch_count >= kMaxTouches) return false;
    touches[static_cast<std::size_t>(touch_count++)] = t;
    return true;
}

// Reads only the used slots, because those past touch_count are not part of the frame. The pointer
// refers to this state's own array, so it lasts no longer than the state and sees later writes to
// that slot.
const Touch* InputState::find_touch(int finger_id) const {
    for (int i = 0; i < touch_count; ++i)
        if (touches[static_cast<std::size_t>(i)].finger_id == finger_id)
            return &touches[static_cast<std::size_t>(i)];
    return nullptr;
}

namespace {

// The Vec2 and Vec3 overloads reduce to this one, which keeps every float of a frame on the bit
// comparison. With plain == a state holding a NaN would differ from its own copy.
bool same(float a, float b) {
    return float_bits(a) == float_bits(b);
}
bool same(Vec2 a, Vec2 b) {
    return same(a.x, b.x) && same(a.y, b.y);
}
bool same(Vec3 a, Vec3 b) {
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

}  // namespace

bool identical(const InputState& a, const InputState& b) {
    // Equal touch counts must be settled before the touch loop, which uses a's count to index both
    // states. A field added to InputState has to be compared in this function too, or a replay
    // that differs only there passes as identical.
    if (a.touch_count != b.touch_count || a.screen_width != b.screen_width ||
        a.screen_height != b.screen_height || a.back_key_down != b.back_key_down ||
        a.focus_lost != b.focus_lost || a.keys_held != b.keys_held || a.keys_down != b.keys_down ||
        a.keys_up != b.keys_up || a.mouse_held != b.mouse_held || a.mouse_down != b.mouse_down ||
        a.mouse_up != b.mouse_up || !same(a.mouse_position, b.mouse_position) ||
        !same(a.acceleration, b.acceleration))
        return false;
    for (std::size_t i = 0; i < a.axes.size(); ++i)
        if (!same(a.axes[i], b.axes[i])) return false;
    // Slots are compared pairwise, so the same touches in another order count as different. A new
    // Touch field belongs in this comparison as well.
    for (int i = 0; i < a.touch_count; ++i) {
        const Touch& x = a.touch(i);
        const Touch& y = b.touch(i);
        if (x.finger_id != y.finger_id || x.phase != y.phase || x.tap_count != y.tap_count ||
            x.placed_button != y.placed_button || !same(x.position, y.position) || !same(x.delta, y.delta))
            return false;
    }
    return true;
}

}  // namespace td
