// Camera cycling with the engine and flight sound rule, and the fall and crash cameras.
#include "game/core/messages.h"
#include "tests/game/flight/heli_fixture.h"

namespace game::heli_test {
namespace {

// Checks which camera is enabled and which of the two aircraft sounds is muted as views are
// switched, by message for the cycle and the crash and by direct call for the fall. The position
// in the cycle, camera_Index, is kept apart from the view shown, so the tests compare both.
class HeliCamera : public HeliFixture {
  public:
    void switch_camera() { engine->world().broadcast(*aircraft, messages::switchCamera()); }
};

// The fixture disables all cameras, so camera 0 can only have been enabled by the load. The mute
// flags still hold the fixture's values.
TEST_F(HeliCamera, OnLoadOnlyCameraZeroIsEnabledAndTheSoundsAreLeftAlone) {
    build();
    EXPECT_EQ(enabled_camera(), 0);
    EXPECT_EQ(heli->camera_Index, 0);
    EXPECT_TRUE(engine_audio->mute);
    EXPECT_FALSE(fly_audio->mute);
}

TEST_F(HeliCamera, CameraButtonCyclesThroughFiveViewsAndMovesTheSoundWithTheMainView) {
    build();
    frames(1);
    struct Step {
        int index;
        bool engine_heard;  // only the view tagged "MainCamera" (camera 0) carries the engine
    };
    // Runs past the end of the list, so the wrap from 4 to 0 and the step after it are both
    // covered.
    const Step steps[] = {{1, false}, {2, false}, {3, false}, {4, false}, {0, true}, {1, false}};
    int clicks = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.index);
        switch_camera();
        ++clicks;
        EXPECT_EQ(heli->camera_Index, s.index);
        EXPECT_EQ(enabled_camera(), s.index);
        EXPECT_EQ(engine_audio->mute, !s.engine_heard);
        EXPECT_EQ(fly_audio->mute, s.engine_heard);
        EXPECT_EQ(played(kClick), clicks);
    }
}

TEST_F(HeliCamera, FallCameraLeavesTheCycleWhereItWas) {
    build();
    frames(1);
    switch_camera();
    switch_camera();
    ASSERT_EQ(heli->camera_Index, 2);
    heli->switch_cam();
    EXPECT_EQ(enabled_camera(), HeliController::kFallCamera);
    EXPECT_EQ(heli->camera_Index, 2);
    switch_camera();
    EXPECT_EQ(heli->camera_Index, 3);
    EXPECT_EQ(enabled_camera(), 3);
}

TEST_F(HeliCamera, CrashCameraReplacesTheListAndStaysOnThroughLaterSwitches) {
    build();
    frames(1);
    engine->world().broadcast(*aircraft, messages::planecontroller_destroy());
    // The list has no enabled camera now; crash_cam is not part of it and is checked separately.
    EXPECT_EQ(enabled_camera(), -1);
    EXPECT_TRUE(crash_cam->enabled());
    switch_camera();
    // The crash left the index at 0, so the next switch goes to 1.
    EXPECT_EQ(enabled_camera(), 1);
    EXPECT_TRUE(crash_cam->enabled()) << "outside the list, so the cycle leaves it on";
}

TEST_F(HeliCamera, WithoutAFifthCameraAFallKeepsTheCurrentView) {
    build({.camera_count = 3});
    frames(1);
    switch_camera();
    heli->switch_cam();
    // The fall view is not in a list of three, so view 1 stays on.
    EXPECT_EQ(enabled_camera(), 1);
    switch_camera();
    switch_camera();
    EXPECT_EQ(heli->camera_Index, 0) << "three cameras cycle 0, 1, 2, 0";
}

}  // namespace
}  // namespace game::heli_test
