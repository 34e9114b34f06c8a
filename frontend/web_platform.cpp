// The browser's events into DeviceInput, and the canvas kept at the page's size.
#include "frontend/web_platform.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "frontend/dom_keys.h"

namespace td::frontend {

namespace {
// Opens a WebGL 2 context on the page's canvas, passes the browser's events to the open input, and
// keeps the drawing buffer at the canvas's size. The static handlers get the platform as their
// user pointer and feed input only while one is open. Platform and input point at each other
// without owning, and each clears the other's pointer when it goes, so they may be destroyed in
// either order. Events arrive between frames, while a resize is noticed when pump_events runs.
constexpr const char* kCanvas = "#canvas";
WebPlatform* the_platform = nullptr;
}  // namespace

std::unique_ptr<Platform> open_platform(const PlatformConfig& config) {
    return std::make_unique<WebPlatform>(config);
}

// Null before a platform is fully built and after it is destroyed, so callers must check.
WebPlatform* WebPlatform::current() {
    return the_platform;
}

// Clears the platform's pointer only if it still names this input, so that handlers stop using it.
WebInput::~WebInput() {
    if (platform_ && platform_->input_ == this) platform_->input_ = nullptr;
}

// Being nested, it may reach the platform's private members, which free callback functions could
// not.
struct WebPlatform::Events {
    static EM_BOOL touch(int type, const EmscriptenTouchEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        // Still taken with no input open, so the page does not scroll or zoom under a touch then
        // either.
        if (!p->input_) return EM_TRUE;
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            // The event also lists fingers that did not change; without this test a second finger
            // landing would begin the first one's touch again.
            if (!t.isChanged) continue;
            const auto x = static_cast<float>(t.targetX), y = static_cast<float>(t.targetY);
            switch (type) {
                case EMSCRIPTEN_EVENT_TOUCHSTART:
                    p->input_->touch_begin(t.identifier, x, y);
                    break;
                case EMSCRIPTEN_EVENT_TOUCHMOVE:
                    p->input_->touch_move(t.identifier, x, y);
                    break;
                // Touch end and cancel share this path, and the last argument tells them apart.
                default:
                    p->input_->touch_end(t.identifier, x, y, type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
                    break;
            }
        }
        // Taken: no scrolling, zooming or mouse events made up from the touch.
        return EM_TRUE;
    }

    static EM_BOOL mouse(int type, const EmscriptenMouseEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        if (!p->input_) return EM_FALSE;
        // Window-wide events carry no canvas position: the canvas sits at the page's top left.
        const auto x = static_cast<float>(e->clientX), y = static_cast<float>(e->clientY);
        switch (type) {
            case EMSCRIPTEN_EVENT_MOUSEDOWN:
                // Button 0 is the main one; the others are left to the browser.
                if (e->button != 0) return EM_FALSE;
                p->input_->mouse_press(x, y, 1);
                return EM_TRUE;
            case EMSCRIPTEN_EVENT_MOUSEUP:
                if (e->button != 0) return EM_FALSE;
                p->input_->mouse_release(x, y);
                // The release is fed to the input but not taken, since it is heard window-wide and
                // may belong to something else on the page.
                return EM_FALSE;
            default:
                p->input_->mouse_move(x, y, static_cast<float>(e->movementX),
                                      static_cast<float>(e->movementY));
                return EM_FALSE;
        }
    }

    static EM_BOOL wheel(int, const EmscriptenWheelEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        if (!p->input_) return EM_FALSE;
        // One notch of a wheel is about 100 pixels, or 3 lines; up is positive, as SDL has it.
        const double per_step = e->deltaMode == DOM_DELTA_PIXEL  ? 100.0
                                : e->deltaMode == DOM_DELTA_LINE ? 3.0
                                                                 : 1.0;
        // The browser's deltaY is positive downward, hence the minus: -200 in pixel mode gives 2
        // notches up.
        p->input_->mouse_wheel(static_cast<float>(-e->deltaY / per_step));
        return EM_TRUE;
    }

    static EM_BOOL key(int type, const EmscriptenKeyboardEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        // Combinations with Ctrl, Alt or Meta are left to the browser, so its shortcuts keep
        // working.
        if (!p->input_ || e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
        // A key is taken only when feed_dom_key accepts it; for others the browser's own action
        // goes ahead.
        return feed_dom_key(*p->input_, e->key, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat) ? EM_TRUE
                                                                                             : EM_FALSE;
    }

    static EM_BOOL focus(int type, const EmscriptenFocusEvent*, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        // Only the loss of focus matters here, as keys and buttons released in another window are
        // not reported to this one.
        if (type == EMSCRIPTEN_EVENT_BLUR && p->input_) p->input_->lose_focus();
        return EM_FALSE;
    }

    static EM_BOOL visibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        auto* p = static_cast<WebPlatform*>(self);
        // Recorded even with no input open, so the platform's state follows the page from the
        // start.
        p->hidden_ = e->hidden;
        if (e->hidden && p->input_) p->input_->lose_focus();
        return EM_FALSE;
    }
};

WebPlatform::WebPlatform(const PlatformConfig&) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.antialias = EM_FALSE;
    // The game draws every frame whole; the browser need not keep the last one.
    attributes.preserveDrawingBuffer = EM_FALSE;
    context_ = emscripten_webgl_create_context(kCanvas, &attributes);
    // Thrown before a handler is registered: a constructor that throws gets no destructor call,
    // and handlers left behind would hold a dangling pointer.
    if (context_ <= 0)
        throw WindowError("this browser gives the page no WebGL 2 context (error " +
                          std::to_string(context_) + "): the game needs WebGL 2");
    emscripten_webgl_make_context_current(context_);
    // No input is open yet, so this just records the sizes and sets the drawing buffer; open_input
    // passes the size on later.
    fit_canvas();

    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &Events::touch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &Events::touch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &Events::touch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &Events::touch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &Events::mouse);
    // Moves and releases outside the canvas still belong to a press that began in it.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &Events::mouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &Events::mouse);
    emscripten_set_wheel_callback(kCanvas, this, EM_TRUE, &Events::wheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &Events::key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &Events::key);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &Events::focus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &Events::focus);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, &Events::visibility);
    // The event fires on changes alone, so a page that opens in a hidden tab has to be asked once.
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        hidden_ = visibility.hidden;
    // Set last, so that current() does not hand out a platform whose constructor has failed.
    the_platform = this;
}

WebPlatform::~WebPlatform() {
    if (the_platform == this) the_platform = nullptr;
    emscripten_html5_remove_all_event_listeners();
    if (input_) input_->platform_ = nullptr;
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

// The caller owns the input and the platform keeps a plain pointer. A second call throws while the
// first input lives; once that is destroyed, another can be opened.
std::unique_ptr<PlatformInput> WebPlatform::open_input() {
    if (input_) throw std::logic_error("the platform's input is opened once");
    auto input = std::make_unique<WebInput>(*this);
    // Given here because fit_canvas reports a size only when it changes, which may not happen
    // again.
    input->set_window_size(static_cast<int>(std::lround(css_width_)),
                           static_cast<int>(std::lround(css_height_)));
    input_ = input.get();
    return input;
}

// In CSS pixels, the unit of the touch and mouse positions, not in those of the drawing buffer.
int WebPlatform::pointer_width() const {
    return static_cast<int>(std::lround(css_width_));
}

int WebPlatform::pointer_height() const {
    return static_cast<int>(std::lround(css_height_));
}

void WebPlatform::fit_canvas() {
    double w = 0.0, h = 0.0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    const double ratio = std::max(emscripten_get_device_pixel_ratio(), 1.0);
    // Setting a canvas's size clears it even when the size is the same, so an unchanged frame must
    // stop here. The ratio is compared too, since browser zoom or a move to another screen can
    // change it.
    if (w == css_width_ && h == css_height_ && ratio == ratio_) return;
    css_width_ = w;
    css_height_ = h;
    ratio_ = ratio;
    // The drawing buffer in device pixels, so the picture is as sharp as the screen.
    width_ = std::max(1, static_cast<int>(std::lround(w * ratio)));
    // A canvas of 800 by 400 at ratio 2 gets a buffer of 1600 by 800, while the input keeps
    // working in 800 by 400. The floor of 1 avoids an empty buffer when the canvas has no size.
    height_ = std::max(1, static_cast<int>(std::lround(h * ratio)));
    emscripten_set_canvas_element_size(kCanvas, width_, height_);
    if (input_) input_->set_window_size(pointer_width(), pointer_height());
}

PlatformEvents WebPlatform::pump_events() {
    // The events themselves came in between animation frames; here the page may have been resized
    // or turned.
    fit_canvas();
    // Nothing to report: input has already gone straight from the handlers to the open input.
    return {};
}

// Does nothing while no input is open.
void WebPlatform::press_back() {
    if (input_) input_->press_back();
}

}  // namespace td::frontend
