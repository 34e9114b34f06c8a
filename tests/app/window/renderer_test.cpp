// Frames of mission 1 drawn offscreen, most at the reference size (one window pixel per canvas
// pixel): the view survives a scene of a thousand top-level objects, the sky shades from the horizon
// to the zenith, a panel shown over the flight HUD hides the HUD's buttons beneath it (and takes the
// finger there), the fuel gauge shows its level, and a 3D view drawn at half size still fills the
// window under a sharp canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/touchdown/shot.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/renderers.h"
#include "engine/runtime/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "frontend_fixture.h"
#include "game/core/keys.h"

namespace {

constexpr int kW = td::frontend::CanvasScaler::kReferenceWidth;
constexpr int kH = td::frontend::CanvasScaler::kReferenceHeight;

class MissionFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = fe_test::engine_on(dir.path());
        engine->store().set_int(game::keys::health_Index, 100000);
        engine->scenes().load_now(2);
        engine->frame(1.0f / 60.0f);
    }
    td::SceneObject& at(const std::string& path) {
        td::SceneObject* o = engine->world().find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    td::frontend::Image draw(int width = kW, int height = kH) {
        return touchdown::render_offscreen(*engine, width, height);
    }
    // The pixel at a point of the reference screen (origin bottom-left).
    static const std::uint8_t* at_point(const td::frontend::Image& frame, td::Vec2 p) {
        return frame.pixel(static_cast<int>(p.x), kH - 1 - static_cast<int>(p.y));
    }
    static int difference(const std::uint8_t* a, const std::uint8_t* b) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
        return d;
    }

    fe_test::TempDir dir;
    std::unique_ptr<td::Engine> engine;
};

TEST_F(MissionFrame, AThousandTopLevelObjectsAfterTheCameraLeaveTheViewDrawn) {
    // The main camera is the scene's first object; a thousand more come after it.
    for (int i = 0; i < 1000; ++i) engine->world().create_object("Extra" + std::to_string(i));
    const auto frame = draw(160, 90);
    const std::uint8_t* sky = frame.pixel(80, 2);
    EXPECT_GT(sky[2], 150) << "no sky: the camera was not found";
    const std::uint8_t* ground = frame.pixel(80, 60);
    EXPECT_GT(int(ground[0]) + ground[1] + ground[2], 60);
}

TEST_F(MissionFrame, TheSkyDeepensFromTheHorizonUpwards) {
    // The camera looks level: the top row is 30 degrees up, near the zenith's blue, while just above
    // the horizon the sky is pale.
    const auto frame = draw(160, 90);
    const std::uint8_t* top = frame.pixel(80, 0);
    EXPECT_LT(top[0], 140);  // the horizon's red is 189
    EXPECT_GT(top[2], 200);
    EXPECT_GT(int(top[2]) - top[0], 100);
}

TEST_F(MissionFrame, AnAtmosphereSetsTheSkyAndATerrainDrawsTheGround) {
    // A red zenith overhead, and a magenta plateau a metre over the field under the whole view.
    td::SceneObject& air = engine->world().create_object("Air");
    auto& atmosphere = air.add_component<td::Atmosphere>();
    atmosphere.zenith = {0.9f, 0.1f, 0.1f, 1};
    atmosphere.horizon = {0.9f, 0.4f, 0.4f, 1};
    td::SceneObject& land = engine->world().create_object("Land");
    land.transform().set_position({0, 1, 0});
    auto& terrain = land.add_component<td::TerrainRenderer>();
    terrain.size = {3000, 3000};
    terrain.columns = terrain.rows = 2;
    terrain.heights = {0, 0, 0, 0};
    terrain.grass = {1, 0, 1, 1};
    const auto frame = draw(160, 90);
    const std::uint8_t* top = frame.pixel(80, 0);
    EXPECT_GT(int(top[0]) - top[2], 100) << "the zenith is the atmosphere's";
    const std::uint8_t* ground = frame.pixel(80, 85);
    EXPECT_GT(int(ground[0]) - ground[1], 60) << "the terrain covers the field";
    EXPECT_GT(int(ground[2]) - ground[1], 60);
    // Switched off, the renderer's own daylight comes back.
    atmosphere.set_enabled(false);
    const auto plain = draw(160, 90);
    EXPECT_GT(int(plain.pixel(80, 0)[2]) - plain.pixel(80, 0)[0], 100);
}

TEST_F(MissionFrame, TheTopOfABoxIsLitByTheSunOverhead) {
    // A white slab two metres up under the whole lower half of the view. Its top faces the sun, so
    // it shows near white; lit from behind (the box's winding read through the mirrored view) it
    // showed the ambient light alone, a mid grey.
    td::SceneObject& slab = engine->world().create_object("Slab");
    slab.transform().set_position({0, 1.5f, 0});
    slab.add_component<td::MeshRenderer>().mesh = "box";
    slab.transform().set_local_scale({3000, 1, 3000});
    const auto frame = draw(160, 90);
    const std::uint8_t* top_face = frame.pixel(4, 86);
    for (int c = 0; c < 3; ++c) EXPECT_GT(top_face[c], 200) << "channel " << c;
}

TEST_F(MissionFrame, TranslucentPanelsLeaveTheFrameOpaque) {
    // A screenshot (or a page behind a browser's canvas) would show through where the frame's alpha
    // dropped under a translucent panel.
    at("Canvas/Pause").set_active(true);
    const auto frame = draw(160, 90);
    int translucent = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) translucent += frame.pixel(x, y)[3] != 255;
    EXPECT_EQ(translucent, 0);
}

TEST_F(MissionFrame, APanelShownOverTheFlightHudHidesTheHudButtonsBeneathIt) {
    const char* const panels[] = {"Canvas/Pause", "Canvas/Failed", "Canvas/AlertFuel", "Canvas/Complete",
                                  "Canvas/Alert"};
    const char* const buttons[] = {"FlightUI/Brake", "FlightUI/Gear", "FlightUI/Boost", "FlightUI/Hold",
                                   "FlightUI/CameraSwitch"};
    int overlaps = 0;
    for (const char* panel : panels) {
        for (const char* button : buttons) {
            // A panel over a dimmed screen has its box in its Frame.
            const td::SceneObject* frame = engine->world().find_path(std::string(panel) + "/Frame");
            const td::Rect p = (frame ? *frame : at(panel)).get_component<td::RectTransform>()->screen_rect();
            const td::Rect b = at(button).get_component<td::RectTransform>()->screen_rect();
            const float x0 = std::max(p.x, b.x), x1 = std::min(p.max().x, b.max().x);
            const float y0 = std::max(p.y, b.y), y1 = std::min(p.max().y, b.max().y);
            if (x1 - x0 < 8 || y1 - y0 < 8) continue;
            SCOPED_TRACE(std::string(panel) + " over " + button);
            ++overlaps;
            const td::Vec2 point{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
            at(panel).set_active(true);
            at(button).set_active(false);
            const auto panel_only = draw();
            at(button).set_active(true);
            const auto both = draw();
            // What is drawn on top takes the finger: the panel, not the button beneath it.
            std::vector<td::CanvasEntry> order;
            td::list_canvas(engine->world(), order);
            const td::SceneObject* hit = td::topmost_at(order, point);
            bool on_panel = false;
            for (const td::SceneObject* o = hit; o; o = o->parent()) on_panel |= o == &at(panel);
            EXPECT_TRUE(on_panel) << (hit ? hit->path() : std::string("nothing"));
            at(panel).set_active(false);
            const auto button_only = draw();
            at(button).set_active(false);
            // The point shows the button when it is alone, so it does lie on the button...
            ASSERT_GT(difference(at_point(button_only, point), at_point(panel_only, point)), 90);
            // ...and the panel in front of it when both show; only the panel's translucency lets a
            // little of the button through.
            EXPECT_LT(difference(at_point(both, point), at_point(panel_only, point)), 45);
        }
    }
    EXPECT_GE(overlaps, 3);  // the brake under the pause, failed and low-fuel panels at least
}

TEST_F(MissionFrame, TheFuelGaugeShowsItsLevel) {
    at("Canvas/GamePlay").set_active(true);
    // The fuel icon takes the gauge's left end; the bar is the rest.
    const td::Rect gauge =
        td::frontend::split_for_icon(
            at("Canvas/GamePlay/FuelGauge").get_component<td::RectTransform>()->screen_rect())
            .text;
    const float y = gauge.y + gauge.height * 0.5f;
    for (int level = 0; level <= 11; ++level) {
        SCOPED_TRACE(level);
        for (int i = 0; i <= 11; ++i)
            at("Canvas/GamePlay/FuelGauge/Fuel" + std::to_string(i)).set_active(i == level);
        const auto frame = draw();
        // The filled part is bright, the track behind it dark.
        int filled = 0, green = 0, amber = 0, red = 0;
        for (int x = static_cast<int>(gauge.x); x < static_cast<int>(gauge.max().x); ++x) {
            const std::uint8_t* p = at_point(frame, {static_cast<float>(x), y});
            if (std::max({p[0], p[1], p[2]}) < 150) continue;
            ++filled;
            green += p[1] > p[0] && p[1] > p[2];
            amber += p[0] > 200 && p[1] > 120 && p[2] < 100;
            red += p[0] > 150 && p[1] < 100 && p[2] < 100;
        }
        EXPECT_NEAR(filled, gauge.width * static_cast<float>(level) / 11.0f, 3.0f);
        const int in_colour = level >= 6 ? green : level >= 3 ? amber : red;
        // All of it in the level's colour but for an edge pixel at either end blended with the track.
        EXPECT_GE(in_colour, filled - 2) << "green " << green << ", amber " << amber << ", red " << red;
    }
}

}  // namespace

namespace {

TEST_F(MissionFrame, AScaledDownViewFillsTheWindowWhileTheCanvasStaysSharp) {
    const auto full = touchdown::render_offscreen(*engine, kW, kH, touchdown::default_content_dir(), 1.0f);
    const auto half = touchdown::render_offscreen(*engine, kW, kH, touchdown::default_content_dir(), 0.5f);
    ASSERT_EQ(half.width, kW);
    ASSERT_EQ(half.height, kH);
    // The 3D view is the same picture, only coarser: every band of rows has nearly the colours of
    // the full-size view, sky at the top and ground at the bottom alike.
    for (int band = 0; band < 8; ++band) {
        long sum_full = 0, sum_half = 0;
        for (int y = band * kH / 8; y < (band + 1) * kH / 8; ++y)
            for (int x = 0; x < kW; ++x)
                for (int c = 0; c < 3; ++c) sum_full += full.pixel(x, y)[c], sum_half += half.pixel(x, y)[c];
        const long pixels = static_cast<long>(kW) * (kH / 8) * 3;
        EXPECT_NEAR(static_cast<double>(sum_half) / pixels, static_cast<double>(sum_full) / pixels, 4.0)
            << band;
    }
    // The canvas is drawn at the window's size on top: the camera switch button's caption, where a
    // coarse view would blur it, is the same pixel for pixel.
    const td::Rect r = at("FlightUI/CameraSwitch").get_component<td::RectTransform>()->screen_rect();
    int differing = 0, looked = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.max().y); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.max().x); ++x, ++looked)
            differing +=
                difference(at_point(full, {float(x), float(y)}), at_point(half, {float(x), float(y)})) > 2;
    ASSERT_GT(looked, 100);
    EXPECT_LT(differing, looked / 50);
}

}  // namespace
