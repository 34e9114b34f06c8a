// Menu speed: one frame of the menu scene with the store panel open and its carousel gliding while
// the briefing routine runs, and one frame of the mission panel with the briefing typing.
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/menu/Menu_Manager.h"
#include "game/mission/Game_Manager.h"
#include "game/store/ScrollRectSnap.h"
#include "harness/runtime_setup.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
// Frames between two carousel steps: a slow glide runs through all of them.
constexpr int kGlideFrames = 240;

void BM_MenuStoreFrameCarouselGliding(benchmark::State& state) {
    game::reset_shared_state();
    auto engine = touchdown::make_headless_engine(true);
    engine->store().set_int(game::keys::level_Unlocked, 5);
    game::Game_Manager::isLevel_Continue = true;
    game::Game_Manager::current_Level_unlocked = 5;
    engine->scenes().load_now(1);
    engine->run_seconds(1.5, kDt);
    td::SceneObject* carousel = engine->world().find_path("Store/StorePanel/Carousel");
    if (!carousel || !carousel->active_in_hierarchy()) {
        state.SkipWithError("the store's carousel is not shown");
        return;
    }
    auto* snap = carousel->get_component<game::ScrollRectSnap>();
    carousel->get_component<td::ScrollView>()->elasticity = 0.005f;
    int frame = 0;
    bool forward = true;
    for (auto _ : state) {
        if (frame++ % kGlideFrames == 0) {
            state.PauseTiming();
            if (forward)
                snap->NextItem();
            else
                snap->PreviousItem();
            forward = !forward;
            state.ResumeTiming();
        }
        engine->frame(kDt);
    }
    game::reset_shared_state();
}
BENCHMARK(BM_MenuStoreFrameCarouselGliding);

void BM_MenuMissionPanelFrameBriefingTyping(benchmark::State& state) {
    game::reset_shared_state();
    auto engine = touchdown::make_headless_engine(true);
    engine->scenes().load_now(1);
    engine->frame(kDt);
    game::Menu_Manager* menu = game::Menu_Manager::instance;
    menu->play();
    engine->run_seconds(2.5, kDt);
    menu->select_level_dialogue();
    menu->letterPause = 0.0f;
    menu->level1_Button();
    engine->run_seconds(1.0, kDt);
    const std::size_t length = menu->all_objective_text[0].size();
    for (auto _ : state) {
        if (menu->mission[0]->text.size() >= length) {
            state.PauseTiming();
            menu->level1_Button();  // type the briefing again
            state.ResumeTiming();
        }
        engine->frame(kDt);
    }
    game::reset_shared_state();
}
BENCHMARK(BM_MenuMissionPanelFrameBriefingTyping);

}  // namespace

BENCHMARK_MAIN();
