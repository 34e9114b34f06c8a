// ImmediateGui: the command list, the block storage for text and the rotation stack.
#include "engine/ui/immediate_gui.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace td {

// Turning 90 degrees about (10, 0) gives cs = 0, sn = 1, tx = 10 and ty = -10, which maps (10, 0)
// back onto itself.
Affine2 Affine2::rotation_about(float degrees, Vec2 pivot) {
    const double r = static_cast<double>(degrees) * kDegToRad;
    const float cs = static_cast<float>(std::cos(r));
    const float sn = static_cast<float>(std::sin(r));
    Affine2 m;
    m.a = cs;
    m.b = sn;
    m.c = -sn;
    m.d = cs;
    // The pivot stays where it is: t = pivot - R * pivot.
    m.tx = pivot.x - (cs * pivot.x - sn * pivot.y);
    m.ty = pivot.y - (sn * pivot.x + cs * pivot.y);
    return m;
}

// The matrix product of this and f: a point goes through f first, so f's translation is itself
// turned by this matrix before tx and ty are added.
Affine2 Affine2::then_after(const Affine2& f) const {
    Affine2 m;
    m.a = a * f.a + c * f.b;
    m.b = b * f.a + d * f.b;
    m.c = a * f.c + c * f.d;
    m.d = b * f.c + d * f.d;
    m.tx = a * f.tx + c * f.ty + tx;
    m.ty = b * f.tx + d * f.ty + ty;
    return m;
}

// Each corner is transformed separately because a turned rectangle no longer lines up with the
// axes; they come out in order around its edge.
void DrawCommand::corners(Vec2 out[4]) const {
    const Vec2 lo = rect.min();
    const Vec2 hi = rect.max();
    out[0] = transform.apply(lo);
    out[1] = transform.apply({hi.x, lo.y});
    out[2] = transform.apply(hi);
    out[3] = transform.apply({lo.x, hi.y});
}

ImmediateGui::ImmediateGui(std::size_t reserve_commands, std::size_t text_block_size)
    : block_size_(text_block_size == 0 ? 1 : text_block_size) {
    list_.reserve(reserve_commands);
    blocks_.reserve(8);
    // The first block is made here because store indexes the current block without checking that
    // there is one.
    blocks_.push_back({std::make_unique<char[]>(block_size_), block_size_});
}

void ImmediateGui::clear() {
    list_.clear();
    block_ = 0;
    used_ = 0;
    depth_ = 0;
}

// Packs texts one after another and never splits one. With a capacity of 8192 and 8000 bytes used,
// a 300-byte text moves to the next block and leaves 192 bytes unused. Filled blocks stay put, and
// growing blocks_ moves only the owning pointers, so earlier views hold.
std::string_view ImmediateGui::store(std::string_view text) {
    if (text.empty()) return {};
    if (used_ + text.size() > blocks_[block_].capacity) {
        // Move on to the next block, replacing it with a larger one if this text does not fit it.
        ++block_;
        used_ = 0;
        // Blocks after the current one hold no text stored since the last clear, so replacing one
        // breaks no view in the list.
        const std::size_t need = text.size() > block_size_ ? text.size() : block_size_;
        if (block_ == blocks_.size())
            blocks_.push_back({std::make_unique<char[]>(need), need});
        else if (blocks_[block_].capacity < need)
            blocks_[block_] = {std::make_unique<char[]>(need), need};
    }
    char* at = blocks_[block_].data.get() + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
}

void ImmediateGui::add(DrawKind kind, const Rect& r, Color color, std::string_view texture,
                       std::string_view text) {
    DrawCommand& cmd = list_.emplace_back();
    cmd.kind = kind;
    cmd.rect = r;
    cmd.color = color;
    cmd.texture = texture;
    cmd.text = text;
    // The rotation is copied into the command, so later pushes and pops do not change what is
    // already recorded.
    cmd.rotation = angles_[depth_];
    cmd.transform = transforms_[depth_];
}

void ImmediateGui::draw_texture(const Rect& screen_rect, NameId texture, Color color) {
    add(DrawKind::Texture, screen_rect, color, texture.text(), {});
}

void ImmediateGui::draw_texture(const Rect& screen_rect, std::string_view texture, Color color) {
    add(DrawKind::Texture, screen_rect, color, store(texture), {});
}

void ImmediateGui::draw_label(const Rect& screen_rect, std::string_view text, Color color) {
    add(DrawKind::Label, screen_rect, color, {}, store(text));
}

void ImmediateGui::push_rotation(float angle_degrees, Vec2 pivot) {
    // Both arrays have one entry more than the maximum depth, so depth_ + 1 stays in range. Entry
    // 0 is never written and remains the identity.
    if (depth_ >= kMaxRotationDepth) throw std::logic_error("push_rotation: rotations nested too deep");
    // The pivot is a screen point, so the new turn applies after the ones already in force.
    transforms_[depth_ + 1] = Affine2::rotation_about(angle_degrees, pivot).then_after(transforms_[depth_]);
    // Angles simply add up, 30 then 45 giving 75, whatever the pivots; only the transform carries
    // those.
    angles_[depth_ + 1] = angles_[depth_] + angle_degrees;
    ++depth_;
}

void ImmediateGui::pop_rotation() {
    if (depth_ == 0) throw std::logic_error("pop_rotation without a matching push_rotation");
    --depth_;
}

}  // namespace td
