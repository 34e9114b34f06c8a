// Canvas layout: placing widgets in the reference screen.
#include "frontend/canvas_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace td::frontend {

namespace {
// Places the scene's widgets on a fixed reference screen and lists them back to front for drawing
// and touch. build() goes through the canvas order, parents before children, and visit() gives
// each object a rectangle: its own RectTransform if it has one, otherwise a spot that depends on
// the kind of box its parent left. The boxes are kept by depth and changed as children use up
// their room, so the order of visits matters. CanvasScaler maps the reference screen onto the
// window, and build_turn_request() fills the same item list with a message instead of the scene.
constexpr float kRefW = CanvasScaler::kReferenceWidth;
constexpr float kRefH = CanvasScaler::kReferenceHeight;
constexpr float kCellHeight = 56.0f;
constexpr float kCellGap = 8.0f;
constexpr float kRowGap = 10.0f;
}  // namespace

// A box 200 by 50 gives an icon 50 wide after a pad of 6, then a text from 62 to 194, which leaves
// the same pad on the right.
IconSplit split_for_icon(const Rect& r) {
    const float side = std::min(r.height, r.width * 0.4f);
    const float pad = std::min(side * 0.12f, r.width * 0.04f);
    return {{r.x + pad, r.y, side, r.height},
            {r.x + pad * 2 + side, r.y, r.width - side - pad * 3, r.height}};
}

// True when the text's box shares at least 80% of the picture's area: 4000 of the 5000 in a 100 by
// 50 picture. The overlaps are held at zero first, or two negative ones would multiply into a
// positive area.
bool covers(const Rect& text, const Rect& picture) {
    const float x0 = std::max(text.x, picture.x), x1 = std::min(text.max().x, picture.max().x);
    const float y0 = std::max(text.y, picture.y), y1 = std::min(text.max().y, picture.max().y);
    const float shared = std::max(x1 - x0, 0.0f) * std::max(y1 - y0, 0.0f);
    return shared >= picture.width * picture.height * 0.8f;
}

// Looks at the strips left of, right of, below and above the text, and centres a square in the one
// that allows the largest. With a text across the lowest 30 of a 100 by 100 picture, the strip
// above gives a square of 70 at x 15, y 30.
Rect free_square(const Rect& p, const Rect& t) {
    const Rect sides[4] = {{p.x, p.y, t.x - p.x, p.height},
                           {t.max().x, p.y, p.max().x - t.max().x, p.height},
                           {p.x, p.y, p.width, t.y - p.y},
                           {p.x, t.max().y, p.width, p.max().y - t.max().y}};
    Rect best{p.x, p.y, 0, 0};
    for (const Rect& s : sides) {
        const float side = std::min(s.width, s.height);
        // Also drops strips of no or negative size, where the text reaches the picture's edge. If
        // none is left, the result has no size.
        if (side <= best.width) continue;
        const Vec2 c = s.center();
        best = {c.x - side * 0.5f, c.y - side * 0.5f, side, side};
    }
    return best;
}

CanvasScaler CanvasScaler::fit(int window_width, int window_height) {
    CanvasScaler s;
    // Held to at least 1, so that the scale stays above zero for a window without size;
    // build_turn_request() divides by it.
    const float w = static_cast<float>(std::max(window_width, 1));
    const float h = static_cast<float>(std::max(window_height, 1));
    // The tighter side sets the scale, so the whole reference screen stays visible, and the
    // offsets centre it in what is left over.
    s.scale = std::min(w / kRefW, h / kRefH);
    s.offset_x = (w - kRefW * s.scale) * 0.5f;
    s.offset_y = (h - kRefH * s.scale) * 0.5f;
    s.upright_window = upright(window_width, window_height);
    return s;
}

CanvasLayout::CanvasLayout() {
    items_.reserve(512);
    order_.reserve(1024);
}

void CanvasLayout::build(const World& world, const std::vector<DrawCommand>& gui) {
    items_.clear();
    // Widgets without a place of their own fill rows of cells from the top left corner downwards.
    cell_x_ = kCellGap;
    cell_y_ = kRefH - kCellGap - kCellHeight;
    Box screen{{0, 0, kRefW, kRefH}, BoxKind::Screen, kRefH};
    // The pad goes in first, so the scene's widgets and the immediate-mode list are drawn over it.
    if (pad_radius_ > 0.0f) {
        UiItem pad;
        pad.kind = UiKind::Image;
        pad.name = kPadLook;
        pad.value = 1.0f;  // a whole picture, not a part-filled bar
        pad.rect = {pad_centre_.x - pad_radius_, pad_centre_.y - pad_radius_, pad_radius_ * 2,
                    pad_radius_ * 2};
        items_.push_back(pad);
    }
    // The engine's canvas order, so that what is drawn on top is what a finger touches.
    list_canvas(world, order_);
    for (const CanvasEntry& e : order_) {
        const auto depth = static_cast<std::size_t>(e.depth);
        // Grown before a reference to the parent's box is taken, since resizing may move the
        // boxes.
        if (boxes_.size() <= depth) boxes_.resize(depth + 1);
        // Each depth holds the box of the object last visited there, so the entry one level up
        // belongs to this object's parent. It is passed by reference because visit() uses up its
        // room.
        boxes_[depth] = visit(*e.object, depth == 0 ? screen : boxes_[depth - 1]);
    }
    for (const DrawCommand& c : gui) {
        UiItem item;
        item.kind = UiKind::Gui;
        item.rect = c.rect;
        item.color = c.color;
        item.name = c.kind == DrawKind::Label ? c.text : c.texture;
        item.font_size = 0;
        // Points into `gui`, so the caller must keep that list unchanged while the items are in
        // use.
        item.command = &c;
        items_.push_back(item);
    }
}

void CanvasLayout::build_turn_request(std::string_view message, const CanvasScaler& scaler, int window_width,
                                      int window_height) {
    items_.clear();
    // Laid out in window pixels, then carried into the reference screen the items are kept in.
    const float w = static_cast<float>(std::max(window_width, 1));
    const float h = static_cast<float>(std::max(window_height, 1));
    const auto window_rect = [&](float x, float y, float rw, float rh) {
        // The corner goes through the scaler's full mapping, while width and height need only the
        // scale, as the offset does not change a size.
        const Vec2 m = scaler.to_reference({x, y});
        return Rect{m.x, m.y, rw / scaler.scale, rh / scaler.scale};
    };
    const auto add = [&](UiKind kind, Rect r, std::string_view name, int font_size = 0) {
        UiItem item;
        item.kind = kind;
        item.rect = r;
        item.name = name;
        item.font_size = font_size;
        item.value = 1.0f;
        items_.push_back(item);
    };
    // Later items are drawn over earlier ones: the cover, then the phone, then its screen. With y
    // growing upwards the message is lowest, the phone above it and the arrow on top.
    add(UiKind::Image, window_rect(0, 0, w, h), kTurnCoverLook);
    const float phone_w = w * 0.5f, phone_h = phone_w * 0.52f;
    const float phone_y = h * 0.56f;
    add(UiKind::Image, window_rect((w - phone_w) * 0.5f, phone_y, phone_w, phone_h), kTurnPhoneLook);
    // A tenth of the phone's height above and below the screen, and 2.2 times that at the two
    // ends.
    const float inset = phone_h * 0.1f;
    add(UiKind::Image,
        window_rect((w - phone_w) * 0.5f + inset * 2.2f, phone_y + inset, phone_w - inset * 4.4f,
                    phone_h - inset * 2.0f),
        kTurnScreenLook);
    const float arrow = phone_h * 0.8f;
    add(UiKind::Image, window_rect((w - arrow) * 0.5f, phone_y + phone_h + h * 0.03f, arrow, arrow),
        kTurnArrowLook);
    // Type about a fifteenth of the width tall, wrapped to most of it.
    const float type = std::max(w / 15.0f, 14.0f);
    // Divided by the scale because drawing multiplies by it again: 20 window pixels at a scale of
    // 0.25 are stored as 80.
    add(UiKind::Text, window_rect(w * 0.08f, h * 0.3f, w * 0.84f, type * 4.0f), message,
        static_cast<int>(std::lround(type / scaler.scale)));
}

namespace {
// Whether a visible label or picture sits on the button (itself or an active child).
bool has_caption(const SceneObject& button) {
    // Goes only one level down; the button's own text is tested by visit() before it asks.
    for (const SceneObject* c : button.children())
        if (c && c->active_in_hierarchy() && (c->get_component<Text>() || c->get_component<Image>()))
            return true;
    return false;
}
}  // namespace

const UiItem* CanvasLayout::flowed_button_at(Vec2 point) const {
    // Searched from the back, so the button drawn on top wins where two overlap. `point` is in
    // reference pixels, like the items, and a button with its own RectTransform is passed over.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->button && it->flowed && it->rect.contains(point)) return &*it;
    return nullptr;
}

Rect CanvasLayout::next_screen_cell(float width) {
    if (cell_x_ + width > kRefW - kCellGap) {
        cell_x_ = kCellGap;
        cell_y_ -= kCellHeight + kCellGap;
    }
    const Rect r{cell_x_, cell_y_, width, kCellHeight};
    cell_x_ += width + kCellGap;
    return r;
}

// Returns the box in which the object's own children will be placed, and adds the items for its
// widgets. On the way it may move the parent's cursor and icon row and set the parent's picture,
// which the siblings visited later will see.
CanvasLayout::Box CanvasLayout::visit(const SceneObject& object, Box& parent) {
    const Image* image = object.get_component<Image>();
    const Text* text = object.get_component<Text>();
    const Slider* slider = object.get_component<Slider>();
    const Button* button = object.get_component<Button>();
    const RectTransform* rt = object.get_component<RectTransform>();
    const bool widget =
        (image && image->enabled()) || (text && text->visible()) || (slider && slider->enabled()) || button;

    Box own = parent;  // a plain container passes its parent's box on
    // The parent's picture is not passed down, so a text below a plain container does not take it
    // as its host.
    own.picture = -1;
    bool placed = false;
    bool overlay = false;  // placed over the whole of the parent's box
    if (widget || rt) {
        Rect r;
        if (rt) {
            r = rt->screen_rect();
            placed = true;
        } else if (parent.kind == BoxKind::Screen) {
            bool has_children = false;
            for (const SceneObject* c : object.children()) has_children |= c && c->active_in_hierarchy();
            if (image && !button && !slider && has_children) {
                // A picture with active children is taken for a dialog. Its size is 0.56 * 0.72,
                // about 0.40 of the screen, so it is classed as a Panel below and its children
                // stack inside it.
                r = {kRefW * 0.22f, kRefH * 0.14f, kRefW * 0.56f, kRefH * 0.72f};
            } else if (image && !button && !slider && !text &&
                       (!object.parent() || !object.parent()->parent())) {
                // A picture at the top of the tree: a background or splash.
                r = parent.rect;
            } else {
                // A guess at the caption's width from its length: ten letters at size 20 give 124
                // + 24 = 148, kept within 120 to 420.
                const float w =
                    text && !image
                        ? std::clamp(text->font_size * 0.62f * static_cast<float>(text->text.size()) + 24.0f,
                                     120.0f, 420.0f)
                        : (slider ? 320.0f : 150.0f);
                r = next_screen_cell(w);
            }
            placed = true;
        } else if (parent.kind == BoxKind::Panel && image && !button && !slider && !text &&
                   object.children().empty()) {
            // Icons (stars, badges) sit side by side in a row of their own.
            constexpr float kIcon = 64.0f;
            // A negative icon_x means no row is open. A new row also starts when the next icon
            // would pass the panel's right edge.
            if (parent.icon_x < 0.0f || parent.icon_x + kIcon > parent.rect.max().x) {
                parent.cursor -= kIcon;
                parent.icon_y = parent.cursor;
                // Starts 96 + 8 = 104 left of the middle, so that three icons with their two gaps,
                // 208 in all, are centred.
                parent.icon_x = parent.rect.x + parent.rect.width * 0.5f - kIcon * 1.5f - kCellGap;
                parent.cursor -= kRowGap;
            }
            r = {parent.icon_x, parent.icon_y, kIcon, kIcon};
            parent.icon_x += kIcon + kCellGap;
        } else if (parent.kind == BoxKind::Panel) {
            // Closes the icon row, so icons that come after this widget start a new one below it.
            parent.icon_x = -1.0f;
            const float h = text && !image ? std::max(text->font_size * 1.7f, 28.0f) : 60.0f;
            const float w = parent.rect.width * 0.7f;
            // Lowered before use, as a rectangle's y is its bottom edge and the stack grows
            // downwards from the top.
            parent.cursor -= h;
            r = {parent.rect.x + (parent.rect.width - w) * 0.5f, parent.cursor, w, h};
            parent.cursor -= kRowGap;
            placed = true;
        } else {
            r = parent.rect;
            placed = true;
            overlay = true;
        }
        if (placed) {
            const float area = r.width * r.height;
            own.rect = r;
            // The size of the box decides how children without a RectTransform are laid out: in
            // cells on a Screen, stacked in a Panel, or each over the whole of a Slot. The limits
            // are 90% and 12% of the reference screen's area.
            own.kind = area >= kRefW * kRefH * 0.9f
                           ? BoxKind::Screen
                           : (area >= kRefW * kRefH * 0.12f ? BoxKind::Panel : BoxKind::Slot);
            own.cursor = r.y + r.height - kRowGap * 2.0f;
            if (own.kind == BoxKind::Screen) own.rect = parent.rect;
        }
        if (image && image->enabled()) {
            UiItem item;
            item.kind = UiKind::Image;
            item.rect = r;
            const Transform& t = object.transform();
            const Vec3 moved = t.local_position();
            // Only the picture's item is shifted; `r` and the box for the children stay where they
            // were.
            item.rect.x += moved.x;
            item.rect.y += moved.y;
            // The angle stays 0 for an unturned object, which lets the batch skip the rotation and
            // draw a glyph icon.
            if (t.local_rotation() != Quat::identity()) item.angle = t.local_euler_angles().z;
            item.color = image->color;
            item.name = image->texture;
            item.value = image->fill_amount;
            item.button = button != nullptr;
            item.pressed = button && (button->held() || held_ == &object);
            item.disabled = button && !button->interactable;
            item.object = &object;
            item.flowed = !rt;
            own.picture = static_cast<int>(items_.size());
            // A picture laid over the parent's whole box becomes the parent's picture, so a
            // sibling text that follows is hosted by it.
            if (overlay) parent.picture = own.picture;
            items_.push_back(item);
        } else if (button) {
            UiItem item;
            item.kind = UiKind::Image;
            item.rect = r;
            item.name = kButtonLook;
            item.button = true;
            item.pressed = button->held() || held_ == &object;
            item.disabled = !button->interactable;
            item.object = &object;
            item.flowed = !rt;
            own.picture = static_cast<int>(items_.size());
            items_.push_back(item);
        }
        if (button && !text && !has_caption(object)) {
            // A button the scene gives no caption is labelled with its object's name.
            UiItem item;
            item.kind = UiKind::Text;
            item.rect = r;
            item.name = object.name();
            item.font_size = 22;
            item.object = &object;
            // Lets the batch drop this caption when the picture shows an icon. hosts_text is left
            // unset, so the icon keeps the whole button.
            item.name_caption = true;
            item.host = own.picture;
            items_.push_back(item);
        }
        if (slider && slider->enabled()) {
            UiItem item;
            item.kind = UiKind::Slider;
            item.rect = r;
            item.value = slider->normalized_value();
            item.pressed = slider->dragging();
            items_.push_back(item);
        }
        if (text && text->visible() && !text->text.empty()) {
            UiItem item;
            item.kind = UiKind::Text;
            item.rect = r;
            item.color = text->color;
            item.name = text->text;
            item.font_size = text->font_size;
            item.object = &object;
            // On a picture of its own object, over one that covers the same box,
            // or inside the picture of its parent's box.
            const Rect& around = parent.rect;
            // Half a pixel of slack, so that rounding does not put a text outside a box it exactly
            // fills.
            const bool inside = r.x >= around.x - 0.5f && r.y >= around.y - 0.5f &&
                                r.max().x <= around.max().x + 0.5f && r.max().y <= around.max().y + 0.5f;
            item.host = own.picture >= 0 ? own.picture : (overlay || inside ? parent.picture : -1);
            // The host is already in the list, as a picture is added before the texts on it. An
            // index is kept, not a pointer, because the list may move as it grows.
            if (item.host >= 0) items_[static_cast<std::size_t>(item.host)].hosts_text = true;
            items_.push_back(item);
        }
    }
    return own;
}

}  // namespace td::frontend
