// `touchdown shot` and the offscreen rendering it shares with the golden-frame tests.
#include "apps/touchdown/shot.h"

#ifdef TOUCHDOWN_HAVE_WINDOW

#include <charconv>
#include <nlohmann/json.hpp>
#include <ostream>

#include "apps/touchdown/window.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/immediate_gui.h"
#include "frontend/font.h"
#include "frontend/image.h"
#include "frontend/platform.h"
#include "frontend/renderer.h"
#include "game/core/shared_state.h"
#include "harness/bot.h"
#include "harness/scenario.h"

namespace touchdown {

namespace fr = td::frontend;

// Produces a single picture of a scene: shot_command builds an engine, prepare_shot brings it to
// the wanted moment, and render_offscreen draws that state and reads the pixels back. Rendering
// runs no game frame, so all preparation must be finished before it. A failed preparation returns
// its own exit code and no picture is written, while a failure in rendering or writing gives 1.
fr::Image render_offscreen(td::Engine& engine, int width, int height,
                           const std::filesystem::path& content_dir, float render_scale) {
    fr::PlatformConfig pc;
    pc.width = width;
    pc.height = height;
    pc.offscreen = true;
    // Declared before the font and renderer so that it is destroyed after them; locals go in
    // reverse order.
    const std::unique_ptr<fr::Platform> platform = fr::open_platform(pc);
    fr::Font font(TOUCHDOWN_FONT_FILE);
    fr::Renderer renderer(font, fr::LookTable::load(fr::LookTable::file_in(content_dir)));
    renderer.set_physics(engine.system<td::PhysicsWorld>());
    renderer.set_render_scale(render_scale);
    show_joystick_pad(renderer);
    const auto* gui = engine.system<td::ImmediateGui>();
    // Stands in for the draw list when the engine has no ImmediateGui system.
    const std::vector<td::DrawCommand> none;
    renderer.render(engine.world(), gui ? gui->draw_list() : none, width, height, engine.time().frame_count);
    return renderer.read_pixels(width, height);
}

int prepare_shot(td::Engine& engine, const ShotConfig& config, std::ostream& out, std::ostream& err) {
    int index = -1;
    {
        int n = 0;
        auto [end, ec] = std::from_chars(config.scene.data(), config.scene.data() + config.scene.size(), n);
        // The whole text must be a number to count as an index. "3" is index 3, but "3rd" leaves
        // characters over and is looked up as a name, as is a number too large for int.
        index = ec == std::errc() && end == config.scene.data() + config.scene.size()
                    ? n
                    : engine.scenes().index_of(config.scene);
    }
    // Also catches a typed negative such as "-1", which parses as a number.
    if (index < 0 || index >= engine.scenes().count()) {
        err << "shot: no scene \"" << config.scene << "\" in the scene list (see touchdown scenes)\n";
        return 2;
    }
    if (!config.script.empty()) {
        nlohmann::json scenario;
        try {
            scenario = td::read_json_file(config.script, config.script.string());
        } catch (const td::SceneError& e) {
            err << "shot: " << e.what() << "\n";
            return 2;
        }
        if (!scenario.is_object()) {
            err << "shot: " << config.script.string() << ": expected a scenario object\n";
            return 2;
        }
        // Filled in only when absent, so a start named by the script wins over the scene given on
        // the command line.
        if (!scenario.contains("start")) scenario["start"] = index;
        const int code = run_scenario(engine, scenario, config.script.string(), true, out, err);
        if (code != 0) {
            err << "shot: the script did not run cleanly (exit " << code << ")\n";
            return code;
        }
    } else {
        // Only without a script; otherwise run_scenario has already brought the engine to its
        // scene, and loading again would discard what the script did.
        engine.scenes().load_now(index);
    }
    std::unique_ptr<BotPilot> pilot;
    if (config.bot) {
        // Set after the script has run, so the bot flies aircraft 0 whatever the script chose.
        game::shared().store.plane_number = 0;
        pilot = std::make_unique<BotPilot>(engine);
        std::string why;
        if (!pilot->attach(why)) {
            err << "shot: the bot cannot fly this scene (" << why << ")\n";
            return 2;
        }
    }
    // The pilot steps before the frame, as in the window's loop. The fixed frame time keeps the
    // result independent of the machine's speed. With 0 frames the scene is drawn as it was loaded
    // or as the script left it, and a quit request ends the loop early but still counts as ready.
    for (int i = 0; i < config.frames && !engine.quit_requested(); ++i) {
        if (pilot) pilot->step();
        engine.frame(BotPilot::kFrameTime);
    }
    return 0;
}

int shot_command(const Options& given, const ShotConfig& config, std::ostream& out, std::ostream& err) {
    // Works on a copy because the caller's options are const and the store setting must change.
    Options options = given;
    options.attach_store = false;  // a store in memory: a shot never touches a player's progress
    std::unique_ptr<td::Engine> engine = make_engine(options);
    if (const int code = prepare_shot(*engine, config, out, err); code != 0) return code;
    try {
        fr::write_png(config.out, render_offscreen(*engine, config.width, config.height, options.content_dir,
                                                   config.render_scale));
    } catch (const std::exception& e) {
        err << "shot: " << e.what() << "\n";
        return 1;
    }
    out << "shot: " << config.out.string() << " (" << config.width << "x" << config.height << ")\n";
    return 0;
}

}  // namespace touchdown

#endif
