// The canvas as the window shows it. The game lays its widgets out in a reference screen of
// 1280x720 pixels (the size its input reports); the window scales that screen uniformly to fit and
// centres it, and maps the window's pointer positions back into it, so the UI grows and shrinks with
// the window and a tap lands on the widget drawn under it.
//
// Widgets with a sized RectTransform sit where it says. Widgets without one are placed by a simple
// flow, so that scene data without layout still shows every label and button: an image with
// children directly on the screen is a centred panel, a childless one a full-screen picture; other
// widgets on the screen take cells along the top edge; widgets in a panel stack downwards in it; and
// widgets inside a button-sized widget overlay it (icons and captions).
//
// Game code turns and slides some pictures through their object's own transform (a needle's z
// rotation, a horizon's height): an image is drawn turned by its local z angle and moved by its local
// x and y position, in reference pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/immediate_gui.h"

namespace td {
class World;
class SceneObject;
}  // namespace td

namespace td::frontend {

struct CanvasScaler {
    static constexpr int kReferenceWidth = 1280;
    static constexpr int kReferenceHeight = 720;

    float scale = 1.0f;
    float offset_x = 0.0f;  // window pixels left of the reference screen
    float offset_y = 0.0f;  // window pixels below it

    static CanvasScaler fit(int window_width, int window_height);
    // A window taller than wide (a phone held upright): the reference screen would shrink to a strip
    // across its middle (390x844 shows it 390x220, its texts a few pixels high), so the game is not
    // shown there; the window asks for the phone to be turned and takes no taps.
    static bool upright(int window_width, int window_height) { return window_height > window_width; }
    bool upright_window = false;
    // Reference (origin bottom-left, y up) to window pixels (origin bottom-left, y up).
    Vec2 to_window(Vec2 p) const { return {p.x * scale + offset_x, p.y * scale + offset_y}; }
    Rect to_window(const Rect& r) const {
        const Vec2 m = to_window(r.min());
        return {m.x, m.y, r.width * scale, r.height * scale};
    }
    Vec2 to_reference(Vec2 window) const {
        return {(window.x - offset_x) / scale, (window.y - offset_y) / scale};
    }
    // A reference rectangle as a window of `window_height` shows it, measured from its top left with
    // y down, as pages and pointer events measure (x, y: the rectangle's top left).
    Rect to_window_top_down(const Rect& r, float window_height) const {
        const Rect w = to_window(r);
        return {w.x, window_height - (w.y + w.height), w.width, w.height};
    }
};

// The looks the layout names itself: the joystick's pad and a button the scene gives no picture.
inline constexpr std::string_view kPadLook = "joystick_pad";
inline constexpr std::string_view kButtonLook = "button";
// The request to turn the phone: a cover over the whole window, a phone lying on its side, a turn
// arrow over it.
inline constexpr std::string_view kTurnCoverLook = "turn_cover";
inline constexpr std::string_view kTurnPhoneLook = "turn_phone";
inline constexpr std::string_view kTurnScreenLook = "turn_screen";
inline constexpr std::string_view kTurnArrowLook = "turn_arrow";

enum class UiKind : std::uint8_t { Image, Text, Slider, Gui };

struct UiItem {
    UiKind kind = UiKind::Image;
    Rect rect;  // reference pixels
    Color color = Color::white();
    std::string_view name;  // Image/Gui texture: the texture name; Text: the text
    int font_size = 14;
    bool pressed = false;  // a button held down
    bool button = false;
    float value = 0.0f;                    // Slider: normalized value; Image: fill amount
    const DrawCommand* command = nullptr;  // Gui: the immediate-mode command
    const SceneObject* object = nullptr;   // the widget's object (null for the immediate-mode list)
    bool flowed = false;                   // placed by the flow, not by a RectTransform
    float angle = 0.0f;                    // Image: degrees counter-clockwise about its centre
    bool disabled = false;                 // a button that takes no input
    // Text: the index in items() of the picture it sits on (same box), or -1. A picture's icon then
    // goes beside the text instead of under it. Image: whether some text sits on it so.
    int host = -1;
    bool hosts_text = false;
    bool name_caption = false;  // Text: a button's object name, shown only when its picture has no icon
};

// Where a picture's icon and the text on the same picture go: the icon in a square at the left, the
// text in the rest. Both sides ask this with the picture's rectangle.
struct IconSplit {
    Rect icon;
    Rect text;
};
IconSplit split_for_icon(const Rect& r);
// Whether a text's box takes (nearly) all of its picture, so the two share it by split_for_icon;
// a smaller text keeps its box and the icon moves to the picture's free side.
bool covers(const Rect& text, const Rect& picture);
// The largest square of `picture` beside `taken` (its left, right, bottom or top part).
Rect free_square(const Rect& picture, const Rect& taken);

class CanvasLayout {
  public:
    CanvasLayout();
    // Lays out every widget on an active object in the engine's canvas order (td::list_canvas:
    // parents under their children), then the immediate-mode list on top. Allocates nothing once the item
    // list has grown to a frame's needs.
    void build(const World& world, const std::vector<DrawCommand>& gui);
    // Instead of build, in an upright window (CanvasScaler::upright): only the request to turn the
    // phone, sized to the whole window. `message` must outlive the items.
    void build_turn_request(std::string_view message, const CanvasScaler& scaler, int window_width,
                            int window_height);
    // A flowed button the window holds down for a finger, drawn pressed (the engine does not know it).
    void set_held(const SceneObject* object) { held_ = object; }
    // The joystick's pad, drawn under everything: where its knob rests and how far it travels
    // (reference pixels); a zero radius draws none.
    void set_pad(Vec2 centre, float radius) {
        pad_centre_ = centre;
        pad_radius_ = radius;
    }
    const std::vector<UiItem>& items() const { return items_; }
    // The topmost button item placed by the flow (no RectTransform of its own, so the engine's
    // touch handling cannot see it) that contains `point`, or null.
    const UiItem* flowed_button_at(Vec2 point) const;

  private:
    enum class BoxKind : std::uint8_t { Screen, Panel, Slot };
    struct Box {
        Rect rect;
        BoxKind kind = BoxKind::Screen;
        float cursor = 0.0f;   // Panel: the top of the next row
        float icon_x = -1.0f;  // Panel: where the next icon of a row of icons goes (-1: no row open)
        float icon_y = 0.0f;
        int picture = -1;  // the item of the last picture that covers the whole box, or -1
    };
    // Lays out one object of the canvas order in its parent's box; returns the box its children go in.
    Box visit(const SceneObject& object, Box& parent);
    Rect next_screen_cell(float width);

    std::vector<UiItem> items_;
    std::vector<CanvasEntry> order_;
    std::vector<Box> boxes_;
    const SceneObject* held_ = nullptr;
    Vec2 pad_centre_;
    float pad_radius_ = 0.0f;
    float cell_x_ = 0.0f, cell_y_ = 0.0f;
};

}  // namespace td::frontend
