// ScrollRectSnap: turns a horizontal scroll view into a paged carousel. Arrow buttons and drags
// move it a page at a time with an eased glide, a slow release snaps to the nearest page, the
// current page's entries grow while the others shrink, and the view returns to where it started
// whenever it is shown again. The scene binds the scroll view's drag events to OnDrag (every move)
// and DragEnd (the release).
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace td {
class ScrollView;
class RectTransform;
}  // namespace td

namespace game {

class ScrollRectSnap : public td::GameComponent {
  public:
    static constexpr float kDragPageThreshold = 0.02f;
    static constexpr float kWrapSpeed = 5.0f;
    static constexpr float kCurrentScale = 1.2f;
    static constexpr float kOtherScale = 0.5f;
    static constexpr float kScaleEase = 0.3f;

    int screens = 1;
    bool snapInH = true;
    bool enableScaling = true;
    float scrollSpeed = 2.0f;
    std::vector<td::RectTransform*> items;
    int index = 1;
    float index1 = 1.0f;
    td::SceneObject* next_btn = nullptr;
    td::SceneObject* previous_btn = nullptr;
    // The object holding the pages. The engine's scroll view keeps only its positions, so the
    // carousel moves the rectangles below `content` with it, so that a tap lands on the card it
    // shows. Their rectangles in the scene are laid out for position 0.
    td::SceneObject* content = nullptr;

    static void describe(td::ClassBuilder<ScrollRectSnap>& c);

    void on_enable() override;
    void on_start() override;
    void update() override;

    void NextItem();
    void PreviousItem();
    void OnDrag();
    void DragEnd();
    static int FindNearest(float f, const std::vector<float>& array);

    // Read-only views for tests.
    float target() const { return targetH; }
    bool gliding() const { return LerpH; }
    const std::vector<float>& snap_points() const { return points; }

  private:
    void set_up();
    float position() const;
    void play_button_sound();
    void collect_content();
    void move_content();

    float scrollSpeedLst = 1.0f;
    float stepSize = 0.0f;
    std::vector<float> points;
    td::ScrollView* scroll = nullptr;
    bool LerpH = false;
    float targetH = 0.0f;
    bool LerpV = false;
    float targetV = 0.0f;
    bool screen_fwd = true;
    bool screen_bkw = true;
    float scrol_cash = -1.0f;
    struct Placed {
        td::ComponentHandle rect;
        float base_x;
    };
    std::vector<Placed> placed_;
    bool content_collected_ = false;
};

}  // namespace game
