// The loader: the picture cycle, handing over a scene index, the splash delay, the continue flag
// cleared after a load from the menu, and the time scale the new scene starts with.
#include <string>
#include <vector>

#include "tests/game/mission/flow_fixture.h"

namespace game::test {
namespace {

// Drives the loading screen through real scene loads and checks what survives them. LoaderPictures
// needs no load: it hangs pictures under one loader and samples which are active between steps.
// LoaderLoad swaps in a scene builder, starts a load through enableSlider or a splash screen, then
// runs frames until the active scene index changes. The target index, the continue flag and the
// time scale outlive a scene, so the tests compare them before and after the switch. Cases that
// loop call start_process and add_scene_list again before loading a scene.
class LoaderPictures : public FlowTest {
  protected:
    // A loader with `count` pictures, all shown at first.
    sliderMgr& loader(int count) {
        td::SceneObject& holder = object(sliderMgr::kObjectName);
        auto& l = holder.add_component<sliderMgr>();
        for (int i = 0; i < count; ++i) pictures.push_back(&object("Picture" + std::to_string(i), &holder));
        l.loading_images = pictures;
        return l;
    }
    // The index of the only picture shown, -1 for none, -2 for several.
    int shown() const {
        // The first active picture replaces -1 with its index and a second one turns that into -2,
        // which then sticks because it is no longer -1. With pictures 0 and 2 active the result
        // goes -1, 0, -2.
        int found = -1;
        for (std::size_t i = 0; i < pictures.size(); ++i)
            if (pictures[i]->active_self()) found = found == -1 ? static_cast<int>(i) : -2;
        return found;
    }
    std::vector<td::SceneObject*> pictures;
};

TEST_F(LoaderPictures, CycleZeroOneTwoEveryFifthOfASecond) {
    loader(3);
    // Stops just short of the first step at 0.2 s. The later samples then fall at about 0.39,
    // 0.59, 0.79 s and so on, with one step in each stretch.
    run_game_seconds(0.19);
    EXPECT_EQ(shown(), -2) << "nothing changes before the first step";
    // Two full rounds and one more step, so the wrap from 2 back to 0 is seen twice.
    const int expected[] = {0, 1, 2, 0, 1, 2, 0};
    for (int e : expected) {
        run_game_seconds(0.2);
        EXPECT_EQ(shown(), e) << "at " << time().time << " s";
    }
}

TEST_F(LoaderPictures, PicturesPastTheThirdAreNeverShownAndHiddenAtEveryStep) {
    sliderMgr& l = loader(5);
    // Shifts the samples to the middle between two steps, so each run of 0.2 s below holds one
    // step and the pictures are switched on well before it.
    run_game_seconds(0.1);
    for (int step = 0; step < 9; ++step) {
        // Something else shows them between steps; the next step hides them again.
        pictures[3]->set_active(true);
        pictures[4]->set_active(true);
        run_game_seconds(0.2);
        EXPECT_FALSE(pictures[3]->active_self()) << "step " << step;
        EXPECT_FALSE(pictures[4]->active_self()) << "step " << step;
        // Five pictures still give a cycle of three: step 3 shows picture 0 again and step 8 shows
        // picture 2.
        EXPECT_EQ(shown(), step % 3) << "step " << step;
        EXPECT_GE(l.img_number, 0);
        EXPECT_LE(l.img_number, 2);
    }
}

class LoaderLoad : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        add_scene_list();
        // Every scene but the menu holds a marker only, so nothing else reacts to the loads.
        build_scene = [](td::World& w, int index) {
            if (index == 1)
                build_loader(w, "MenuLoadingScreen");
            else
                w.create_object("Scene" + std::to_string(index));
        };
    }
    // Dereferences without a check, so a scene containing the loader must be active. screen() may
    // return null, and tests use that to see that the screen is gone; it also finds the screen
    // while it is inactive.
    sliderMgr& menu_loader() { return *world().find_any(sliderMgr::kObjectName)->get_component<sliderMgr>(); }
    td::SceneObject* screen() { return world().find_any("MenuLoadingScreen"); }
};

TEST_F(LoaderLoad, EnableSliderHandsOverTheIndexAndTheScreenStaysUntilTheMissionIsIn) {
    engine().scenes().load_now(1);
    frame();
    td::SceneObject* loading = screen();
    ASSERT_NE(loading, nullptr);
    ASSERT_FALSE(loading->active_self());

    menu_loader().enableSlider(5);
    // Scene indexes run one ahead of mission numbers here: index 5 is mission 4.
    EXPECT_EQ(sliderMgr::levelIndex, 5);
    EXPECT_TRUE(loading->active_self());
    EXPECT_TRUE(loading->get_component<SplashManager>()->enabled());

    float last = 0.0f;
    int frames_on = 0;
    while (engine().scenes().active_index() != 5 && frames_on < 60) {
        frame();
        ++frames_on;
        // Leaves before loading is touched again. The screen is removed in the frame the new scene
        // arrives, so the pointer would dangle from here on.
        if (engine().scenes().active_index() == 5) break;
        ASSERT_EQ(screen(), loading);
        EXPECT_TRUE(loading->active_self()) << "the screen went before mission 4 was in";
        const float value = loading->get_component<td::Slider>()->value;
        EXPECT_GE(value, last);
        last = value;
    }
    ASSERT_EQ(engine().scenes().active_index(), 5);
    EXPECT_NE(world().find_any("Scene5"), nullptr);
    EXPECT_GT(last, 0.0f) << "the slider showed progress";
    EXPECT_EQ(screen(), nullptr) << "the screen is removed in the frame the new scene arrives";
    EXPECT_EQ(sliderMgr::levelIndex, 5) << "the index outlives the scene";
}

TEST_F(LoaderLoad, SplashWithoutDelayStartsLoadingInItsFirstFrame) {
    struct Case {
        int delay;
        int frames_before_load;  // frames run before the load has started
    };
    // A delay of 0 starts the load in frame 1. A delay of 1 s takes 60 frames more, hence 61.
    const Case cases[] = {{0, 1}, {1, 61}};
    for (const Case& c : cases) {
        SCOPED_TRACE("delay_time " + std::to_string(c.delay));
        start_process();
        add_scene_list();
        // The delay is captured by value because the builder is stored in the fixture and outlives
        // the local case table.
        build_scene = [delay = c.delay](td::World& w, int index) {
            if (index != 0) {
                w.create_object("Scene" + std::to_string(index));
                return;
            }
            td::SceneObject& screen = w.create_object("StartupScreen");
            screen.add_component<td::Slider>();
            auto& splash = screen.add_component<SplashManager>();
            splash.splash_scene = true;
            splash.delay_time = delay;
        };
        engine().scenes().load_now(0);
        // Stops one frame short, after 0 or 60 frames, so the next single frame must be the one
        // that starts the load.
        frames(c.frames_before_load - 1);
        EXPECT_FALSE(engine().scenes().loading());
        frame();
        EXPECT_TRUE(engine().scenes().loading());
        // Starting a load does not switch scenes yet; the startup scene stays active in that
        // frame.
        EXPECT_EQ(engine().scenes().active_index(), 0);
        ASSERT_TRUE(run_until([&] { return engine().scenes().active_index() == 1; }, 10));
        frame();
        EXPECT_EQ(world().find_any("StartupScreen"), nullptr);
    }
}

TEST_F(LoaderLoad, ContinueFlagIsClearedLateAfterALoadFromTheMenuAndTheScreenGoesWithIt) {
    struct Case {
        const char* name;
        int from;  // the scene the load starts in
        bool continuing;
        bool cleared;
    };
    const Case cases[] = {
        {"continuing from the menu", 1, true, true},
        {"not continuing, from the menu", 1, false, false},
        {"continuing from a mission", 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_process();
        add_scene_list();
        // The loader is built into scene 3 as well, so the same load can start from a mission and
        // show that only one from the menu clears the flag.
        build_scene = [](td::World& w, int index) {
            if (index == 1 || index == 3)
                build_loader(w, "MenuLoadingScreen");
            else
                w.create_object("Scene" + std::to_string(index));
        };
        engine().scenes().load_now(c.from);
        frame();
        Game_Manager::isLevel_Continue = c.continuing;

        menu_loader().enableSlider(2);
        frame();  // the loader starts
        // The reference for the clearing time is the loader's first frame, not the arrival of the
        // new scene.
        const double started = time().time;
        ASSERT_TRUE(run_until([&] { return engine().scenes().active_index() == 2; }, 30));
        frame();
        EXPECT_EQ(Game_Manager::isLevel_Continue, c.continuing) << "cleared too early";
        // When the flag is still to be cleared, the screen object lives on into the new scene,
        // inactive, until that is done. In the other cases it is already gone.
        if (c.cleared) {
            ASSERT_NE(screen(), nullptr) << "the screen is needed until the flag is cleared";
            EXPECT_FALSE(screen()->active_self()) << "but it no longer shows";
        } else {
            EXPECT_EQ(screen(), nullptr);
        }

        // Runs only what is left until 0.85 s after started: if the load took 0.2 s, another 0.65
        // s. The flag must hold at 0.85 s and be cleared by 0.95 s.
        run_game_seconds(started + 0.85 - time().time);
        EXPECT_EQ(Game_Manager::isLevel_Continue, c.continuing);
        run_game_seconds(0.1);
        // Expected values by case: false after clearing, false because it was never set, and true
        // because a load from a mission leaves it alone.
        EXPECT_EQ(Game_Manager::isLevel_Continue, c.continuing && !c.cleared);
        EXPECT_EQ(screen(), nullptr) << "the screen must not be left behind";
        EXPECT_EQ(engine().scenes().active_index(), 2);
        EXPECT_NE(world().find_any("Scene2"), nullptr);
    }
}

TEST_F(LoaderLoad, NewSceneStartsAtFullSpeedWhateverTheTimeScaleWas) {
    // A scale of 0 also shows that loading does not depend on game time. The builder set in SetUp
    // stays in use for all three scales.
    for (float scale : {0.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE("time scale " + std::to_string(scale));
        start_process();
        add_scene_list();
        engine().scenes().load_now(1);
        frame();
        time().time_scale = scale;
        menu_loader().enableSlider(4);
        // The limit is in frames because game time stands still at scale 0.
        while (engine().scenes().active_index() != 4 && time().frame_count < 100) {
            EXPECT_FLOAT_EQ(time().time_scale, scale) << "changed before the load was done";
            frame();
        }
        ASSERT_EQ(engine().scenes().active_index(), 4);
        // No frame runs between leaving the loop and this check, so the scale must be back at 1 in
        // the very frame the scene becomes active.
        EXPECT_FLOAT_EQ(time().time_scale, 1.0f);
        EXPECT_EQ(screen(), nullptr);
    }
}

}  // namespace
}  // namespace game::test
