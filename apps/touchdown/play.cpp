// `touchdown play`: start-up splash, the menu, then each mission in order through the loader,
// flown by the bot; Continue on the complete panel leads back to the menu and on to the next.
//
// The menu's mission selection, briefing and store are not part of the game yet, so the step from
// the menu into a mission asks the menu's loader for the scene directly, as the selection would.
// Missions whose scenes have no playing field for the bot end the run with a plain message.
#include "apps/touchdown/play.h"

#include <cstdlib>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>

#include "apps/touchdown/bot.h"
#include "apps/touchdown/commands.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "game/core/keys.h"
#include "game/core/shared_state.h"
#include "game/loading/sliderMgr.h"
#include "game/mission/Game_Manager.h"

namespace touchdown {

namespace fs = std::filesystem;

namespace {

constexpr float kDt = BotPilot::kFrameTime;

// Frames until the scene named `name` is the loaded one and its loader screen is gone.
bool run_until_scene(td::Engine& engine, int index, double limit_seconds) {
    const auto frames = static_cast<int>(limit_seconds / kDt);
    for (int i = 0; i < frames && !engine.quit_requested(); ++i) {
        engine.frame(kDt);
        if (engine.scenes().active_index() == index && !engine.scenes().loading()) return true;
    }
    return false;
}

struct Row {
    int mission = 0;
    bool complete = false;
    std::string note;
    int stars = 0;
    int sprites = 0;
    int coins = 0;
    int life_cash = 0;
    double game_seconds = 0.0;
};

}  // namespace

int play_game(const Options& options, const PlayConfig& config, std::ostream& out, std::ostream& err) {
    std::vector<Row> rows;
    bool saved = true;
    bool all_complete = true;
    {
        auto engine = make_tool_engine(options, err);
        const int menu = engine->scenes().index_of("Menu");
        if (menu < 0) {
            err << "play: the scene list has no \"Menu\"\n";
            return 1;
        }
        engine->scenes().load_now(0);
        if (!config.json) out << "start-up: splash, then the menu\n";
        if (!run_until_scene(*engine, menu, 30.0)) {
            err << "play: the menu did not load from the start-up scene\n";
            return 1;
        }
        const double game_start = engine->time().time;
        for (int mission = 1; mission + 1 < engine->scenes().count(); ++mission) {
            const int scene = mission + 1;
            game::shared().store.plane_number = config.aircraft;
            if (!game::sliderMgr::load_through_loader(engine->world(), scene)) {
                err << "play: the menu has no loader\n";
                all_complete = false;
                break;
            }
            if (!run_until_scene(*engine, scene, 10.0)) {
                err << "play: mission " << mission << " did not load\n";
                all_complete = false;
                break;
            }
            BotPilot pilot(*engine);
            std::string why;
            if (!pilot.attach(why)) {
                if (!config.json)
                    out << "mission " << mission << ": no playing field for the bot yet (" << why
                        << "); stopping here\n";
                break;
            }
            Row row;
            row.mission = mission;
            const double started = engine->time().time;
            const auto limit = static_cast<std::uint64_t>(config.mission_time_limit / kDt);
            game::Game_Manager* manager = game::Game_Manager::instance;
            for (std::uint64_t f = 0;
                 f < limit && manager && manager->isCompleteOnce && manager->isFailedOnce; ++f) {
                pilot.step();
                engine->frame(kDt);
                manager = game::Game_Manager::instance;
            }
            row.game_seconds = engine->time().time - started;
            row.sprites = pilot.sprites_passed();
            row.complete = manager && !manager->isCompleteOnce;
            if (manager && row.complete) {
                for (const td::SceneObject* star : manager->stars_on_Complete)
                    if (star && star->active_self()) ++row.stars;
                row.coins = manager->current_score;
            }
            row.note =
                row.complete ? "complete" : (manager && !manager->isFailedOnce ? "failed" : "unfinished");
            row.life_cash = engine->store().get_int(game::keys::health_Index);
            rows.push_back(row);
            if (!config.json)
                out << "mission " << std::setw(2) << mission << "  " << std::left << std::setw(10) << row.note
                    << std::right << "  stars " << row.stars << "  sprites " << row.sprites << "  coins "
                    << std::setw(5) << row.coins << "  life cash " << std::setw(6) << row.life_cash << "  "
                    << std::fixed << std::setprecision(1) << row.game_seconds << " s\n";
            if (!row.complete) {
                all_complete = false;
                break;
            }
            // Back to the menu the way the player goes: the complete panel's Continue button.
            engine->run_seconds(1.0, kDt);
            td::SceneObject* next = engine->world().find_path("Canvas/Complete/Continue");
            td::Button* button = next ? next->get_component<td::Button>() : nullptr;
            if (!button || !button->press() || !run_until_scene(*engine, menu, 10.0)) {
                err << "play: Continue did not lead back to the menu\n";
                all_complete = false;
                break;
            }
        }
        if (config.json) {
            nlohmann::json doc = nlohmann::json::object();
            doc["missions"] = nlohmann::json::array();
            for (auto& r : rows)
                doc["missions"].push_back({{"mission", r.mission},
                                           {"outcome", r.note},
                                           {"stars", r.stars},
                                           {"sprites", r.sprites},
                                           {"coins", r.coins},
                                           {"life_cash", r.life_cash},
                                           {"game_seconds", r.game_seconds}});
            doc["coins_stored"] = engine->store().get_int(game::keys::p_Cash);
            doc["game_seconds"] = engine->time().time;
            out << doc.dump() << "\n";
        } else {
            out << "played " << rows.size() << " mission" << (rows.size() == 1 ? "" : "s") << " in "
                << std::fixed << std::setprecision(1) << engine->time().time - game_start
                << " s of game time; coins " << engine->store().get_int(game::keys::p_Cash)
                << ", mission unlocked " << engine->store().get_int(game::keys::level_Unlocked)
                << (options.data_dir.empty() ? " (kept in memory only: --data-dir D keeps them)"
                                             : " (stored in " + store_file(options.data_dir).string() + ")")
                << "\n";
        }
        saved = save_for_good(engine->store(), options, "the progress of this play is lost", err);
        engine->quit();
    }
    return all_complete && !rows.empty() && saved ? 0 : 1;
}

}  // namespace touchdown
