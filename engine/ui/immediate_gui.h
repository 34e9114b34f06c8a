// ImmediateGui: drawing from components' on_gui hooks. Each frame the list is cleared just before
// the hooks run (before_gui) and every draw call appends a command; a headless run keeps the last
// frame's list for inspection, and a renderer would read the same list.
//
// Coordinates are screen pixels with the origin at the bottom-left and y up. push_rotation turns
// every later draw about a pivot (a screen point) until the matching pop_rotation; a nested rotation
// turns what the outer ones already turned. Positive angles turn counter-clockwise on the screen.
//
// Recording allocates nothing once the list and text storage have grown to a frame's needs: texture
// names given as NameId point into the name table, and label text and texture names given as text
// are copied into storage kept from frame to frame. Views in the list stay valid until the next clear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/name.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/runtime/system.h"

namespace td {

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine2 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static Affine2 rotation_about(float degrees, Vec2 pivot);
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool is_identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    // This after `first`.
    Affine2 then_after(const Affine2& first) const;
};

enum class DrawKind : std::uint8_t { Texture, Label };

struct DrawCommand {
    DrawKind kind = DrawKind::Texture;
    Rect rect;
    Color color = Color::white();
    std::string_view texture;  // Texture: the texture's name
    std::string_view text;     // Label: the text
    float rotation = 0.0f;     // total turn of the rotations in force, degrees
    Affine2 transform;         // maps the rect's points to the screen

    // The rect's corners on the screen: min, (max.x, min.y), max, (min.x, max.y).
    void corners(Vec2 out[4]) const;
};

class ImmediateGui : public EngineSystem {
  public:
    static constexpr int kMaxRotationDepth = 16;

    explicit ImmediateGui(std::size_t reserve_commands = 256, std::size_t text_block_size = 8192);

    void before_gui(Engine&) override { clear(); }
    // Empties the list and the rotation stack, keeping their storage.
    void clear();

    void draw_texture(const Rect& screen_rect, NameId texture, Color color = Color::white());
    void draw_texture(const Rect& screen_rect, std::string_view texture, Color color = Color::white());
    void draw_label(const Rect& screen_rect, std::string_view text, Color color = Color::white());

    // Throws std::logic_error past kMaxRotationDepth, and for a pop without a push.
    void push_rotation(float angle_degrees, Vec2 pivot);
    void pop_rotation();
    int rotation_depth() const { return depth_; }

    const std::vector<DrawCommand>& draw_list() const { return list_; }

  private:
    std::string_view store(std::string_view text);
    void add(DrawKind kind, const Rect& r, Color color, std::string_view texture, std::string_view text);

    std::vector<DrawCommand> list_;
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t capacity = 0;
    };
    std::vector<Block> blocks_;
    std::size_t block_size_;
    std::size_t block_ = 0;  // block being filled
    std::size_t used_ = 0;   // bytes used in it

    Affine2 transforms_[kMaxRotationDepth + 1];
    float angles_[kMaxRotationDepth + 1] = {};
    int depth_ = 0;
};

}  // namespace td
