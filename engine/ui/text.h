// Text: a label's content and look. Whether the label shows is its enabled switch (on an active
// object); drawing is the renderer's business. A label lets fingers through to what lies beneath it
// unless raycast_target is set (see canvas.h).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/math/color.h"

namespace td {

class Text : public GameComponent {
  public:
    std::string text;
    int font_size = 14;
    Color color = Color::white();
    bool raycast_target = false;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.field("text", &Text::text);
        c.field("font_size", &Text::font_size);
        c.field("color", &Text::color);
        c.field("raycast_target", &Text::raycast_target);
        c.template op<&Text::set_text>("set_text");
    }

    // Reuses the string's storage, so a text no longer than any before it allocates nothing.
    void set_text(std::string_view value) { text.assign(value); }
    bool visible() const { return is_active_and_enabled(); }
};

}  // namespace td
