// Where the way markers go: a target in the free part of the screen keeps its place; one outside
// it, behind the camera or under the top row gets a pointer on the free part's edge, turned toward
// it; the free part leaves the margins and the HUD's top row out.
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/waypoints.h"

namespace {

using td::Rect;
using td::Vec2;
using td::frontend::free_for_markers;
using td::frontend::place_marker;
using td::frontend::Waypoints;

TEST(Waypoints, TheFreePartLeavesTheMarginsAndTheTopRowOut) {
    const Rect free = free_for_markers({0, 0, 1280, 720});
    EXPECT_GT(free.x, 0.0f);
    EXPECT_GT(free.y, 0.0f);
    EXPECT_LT(free.max().x, 1280.0f);
    EXPECT_LT(free.max().y, Waypoints::kTopRow);
    // A window wider than the reference screen (letterboxed sideways) widens it.
    const Rect wide = free_for_markers({-200, 0, 1680, 720});
    EXPECT_LT(wide.x, free.x);
    EXPECT_GT(wide.max().x, free.max().x);
}

TEST(Waypoints, MarkersKeepTheirPlaceInViewAndGoToTheEdgeTowardTheTargetOtherwise) {
    const Rect free{100, 100, 800, 400};  // centre (500, 300)
    struct Case {
        const char* what;
        Vec2 p;
        float w;
        bool in_view;
        Vec2 at;
        float angle;
    };
    const Case cases[] = {
        {"in view", {300, 200}, 1, true, {300, 200}, 0},
        {"right of the free part", {1400, 300}, 1, false, {900, 300}, 0},
        {"left of it", {-50, 300}, 1, false, {100, 300}, 180},
        {"above it (under the top row)", {500, 650}, 1, false, {500, 500}, 90},
        {"below it", {500, -40}, 1, false, {500, 100}, -90},
        {"up and to the right, leaving by the top",
         {700, 900},
         1,
         false,
         {500 + 200 * 200.0f / 600.0f, 500},
         std::atan2(600.0f, 200.0f) * 180.0f / 3.14159265f},
        {"behind the camera, projected to the left: it lies to the right",
         {200, 300},
         -1,
         false,
         {900, 300},
         0},
        {"behind the camera, inside the free part: still a pointer", {400, 300}, -1, false, {900, 300}, 0},
        {"straight behind: pointing down", {500, 300}, -1, false, {500, 100}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto m = place_marker(c.p, c.w, free);
        EXPECT_EQ(m.in_view, c.in_view);
        EXPECT_NEAR(m.at.x, c.at.x, 0.01f);
        EXPECT_NEAR(m.at.y, c.at.y, 0.01f);
        if (!c.in_view) {
            EXPECT_NEAR(m.angle, c.angle, 0.01f);
            // Always on the free part's edge.
            const bool on_edge =
                std::fabs(m.at.x - free.x) < 0.01f || std::fabs(m.at.x - free.max().x) < 0.01f ||
                std::fabs(m.at.y - free.y) < 0.01f || std::fabs(m.at.y - free.max().y) < 0.01f;
            EXPECT_TRUE(on_edge);
        }
    }
}

}  // namespace
