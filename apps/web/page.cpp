// The game as a web page: the window game (apps/touchdown/window.h) on the browser's platform
// (frontend/web_platform.h), driven by the browser's animation frames instead of a loop of its own,
// with the player's progress in IndexedDB (the page's script, apps/web/page.js, mounts it at /data
// and copies it there after every save). Built by the `web` preset; `scripts/play --web` serves it.
//
// The page's hooks, for tests and benchmarks (JavaScript, on the page's `window`, all synchronous;
// page.js defines them over the exports below):
//   touchdownStatus()       JSON string {"ready":bool,"scene":"<name as `touchdown scenes` lists
//                           it>","paused":bool,"storage":"ok"|"unavailable"|"failed","webgl2":bool,
//                           "frames":<frames drawn>}; ready once the runtime started and the first
//                           frame of the start-up scene is drawn
//   touchdownRect(path)     JSON string {"x":..,"y":..,"w":..,"h":..} in CSS pixels of the page for
//                           the canvas object at that scene path (the scenarios' path syntax), or
//                           null when it is not found or not shown
//   touchdownShown(path)    whether that object is active in the scene now
//   touchdownStoreGet(key)  the stored value of a key as a string, or "" (read only)
// URL query: ?scene=N starts in scene N (its index in `touchdown scenes`), &bot=1 lets the bot fly
// (on a store in memory: the player's progress is left alone); by default the start-up scene and
// the player.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "apps/touchdown/window.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/rect_transform.h"
#include "frontend/audio_device.h"
#include "frontend/canvas_layout.h"
#include "frontend/platform.h"
#include "frontend/renderer.h"
#include "frontend/web_platform.h"
#include "game/mission/Game_Manager.h"
#include "harness/runtime_setup.h"

namespace {

namespace fr = td::frontend;

// Where page.js mounts IndexedDB, and where the preloaded files are.
constexpr const char* kDataDir = "/data";
constexpr const char* kContentDir = "/content";
constexpr const char* kFontFile = "/fonts/DejaVuSans.ttf";
// The longest the game's unsaved changes wait before the page saves them (seconds).
constexpr double kFlushPeriod = 1.0;

struct Page {
    std::unique_ptr<td::Engine> engine;
    std::unique_ptr<touchdown::WindowGame> game;
    std::uint64_t frames_drawn = 0;
    std::uint64_t store_writes = 0;
    double flushed_at = 0.0;  // when the page last saved the game's unsaved changes itself
    bool running = false;
    std::string reply;  // the last hook's answer, read by the caller before the next call
};
Page page;

// clang-format off
// Whether page.js has the player's progress from IndexedDB at /data.
EM_JS(int, td_page_storage_ready, (), { return Module['touchdownStorageState']() === 'ok' ? 1 : 0; });
// The store wrote its file: page.js copies /data to IndexedDB.
EM_JS(void, td_page_persist, (), { Module['touchdownPersist'](); });
// Something the player must know: one line on the page; `fatal` stops the game's picture.
EM_JS(void, td_page_report, (const char* text, int fatal), {
    Module['touchdownReport'](UTF8ToString(text), !!fatal);
});
// clang-format on

void report(const std::string& text, bool fatal) {
    std::cerr << "touchdown: " << text << "\n";
    td_page_report(text.c_str(), fatal ? 1 : 0);
}

void stop(const std::string& why) {
    emscripten_cancel_main_loop();
    page.running = false;
    if (page.game) {
        // The store's last changes go to /data, and from there to IndexedDB.
        page.game->finish(std::cout, std::cerr);
        td_page_persist();
    }
    report(why, true);
}

// The store wrote its file since the page last looked: IndexedDB gets the copy.
void persist_new_writes() {
    const std::uint64_t writes = page.engine->store().writes();
    if (writes == page.store_writes) return;
    page.store_writes = writes;
    td_page_persist();
}

void frame() {
    try {
        const double now = emscripten_get_now() / 1000.0;
        const bool drew = !page.game->platform().minimised();
        if (!page.game->run_once(now, std::cout)) {
            stop("the game has ended; reload the page to play again");
            return;
        }
        if (drew) ++page.frames_drawn;
        // A page may be closed or killed in the background without a word, where the desktop's
        // window always gets to save on its way out: what the game changed is saved within a
        // second here, besides the game's own saves.
        td::SettingsStore& store = page.engine->store();
        if (store.has_unsaved_changes() && now - page.flushed_at >= kFlushPeriod) {
            page.flushed_at = now;
            store.flush_if_dirty();
        }
        persist_new_writes();
    } catch (const std::exception& e) {
        stop(std::string("the game stopped: ") + e.what());
    }
}

struct Start {
    int scene = 0;
    bool bot = false;
};

// The page's arguments (page.js makes them from the URL's query).
bool parse(int argc, char** argv, Start& start, std::string& why) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--bot") {
            start.bot = true;
        } else if (a == "--scene" && i + 1 < argc) {
            const std::string_view v = argv[++i];
            const auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), start.scene);
            if (error != std::errc() || end != v.data() + v.size() || start.scene < 0) {
                why = "scene=" + std::string(v) + " is not a scene number";
                return false;
            }
        } else {
            why = "unknown page option " + std::string(a);
            return false;
        }
    }
    return true;
}

const td::SceneObject* shown_object(const char* path) {
    if (!page.engine || !path) return nullptr;
    const td::SceneObject* o = page.engine->world().find_path(path);
    return o && o->active_in_hierarchy() ? o : nullptr;
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* td_page_status() {
    nlohmann::json s;
    s["ready"] = page.running && page.frames_drawn > 0;
    s["scene"] =
        page.engine && page.engine->scenes().active_index() >= 0 ? page.engine->scenes().active_name() : "";
    // Only a mission pauses; the flag outlives the mission scene.
    s["paused"] = page.engine && page.engine->scenes().active_index() >= 2 && game::Game_Manager::isPause;
    s["frames"] = page.frames_drawn;
    page.reply = s.dump();
    return page.reply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* td_page_rect(const char* path) {
    const td::SceneObject* o = shown_object(path);
    if (!o || !page.game) return "null";
    td::Rect r;
    bool found = false;
    if (const auto* t = o->get_component<td::RectTransform>()) {
        r = t->screen_rect();
        found = true;
    } else {
        // Placed by the window's flow: where it was last drawn.
        for (const fr::UiItem& item : page.game->renderer().layout().items())
            if (item.object == o) {
                r = item.rect;
                found = true;
                break;
            }
    }
    auto* platform = fr::WebPlatform::current();
    if (!found || !platform) return "null";
    // The reference screen as the canvas shows it, y down as the page has it.
    const int w = platform->pointer_width(), h = platform->pointer_height();
    const td::Rect shown = fr::CanvasScaler::fit(w, h).to_window_top_down(r, static_cast<float>(h));
    nlohmann::json j;
    j["x"] = shown.x;
    j["y"] = shown.y;
    j["w"] = shown.width;
    j["h"] = shown.height;
    page.reply = j.dump();
    return page.reply.c_str();
}

EMSCRIPTEN_KEEPALIVE int td_page_shown(const char* path) {
    return shown_object(path) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* td_page_store_get(const char* key) {
    if (!page.engine || !key) return "";
    const td::SettingsStore& store = page.engine->store();
    const auto type = store.type_of(key);
    if (!type) return "";
    page.reply = *type == td::SettingsStore::ValueType::kInt ? std::to_string(store.get_int(key))
                                                             : std::string(store.get_string(key));
    return page.reply.c_str();
}

// The page is being hidden or left: what the game changed and has not saved yet is saved now and
// sent on to IndexedDB, since a page in the background may be closed without another word.
EMSCRIPTEN_KEEPALIVE void td_page_flush() {
    if (!page.engine || !page.running) return;
    page.engine->store().flush_if_dirty();
    persist_new_writes();
}

// The phone's back button (page.js turns each step back in the page's history into it).
EMSCRIPTEN_KEEPALIVE void td_page_back() {
    if (auto* platform = fr::WebPlatform::current()) platform->press_back();
}

}  // extern "C"

int main(int argc, char** argv) {
    Start start;
    std::string why;
    if (!parse(argc, argv, start, why)) {
        report(why, true);
        return 0;
    }
    touchdown::Options options;
    options.content_dir = kContentDir;
    // The bot's flights leave the player's progress alone; without IndexedDB it lives in memory.
    if (!start.bot && td_page_storage_ready()) options.data_dir = kDataDir;
    try {
        page.engine = touchdown::make_tool_engine(options, std::cerr);
        if (start.scene >= page.engine->scenes().count()) {
            report("scene=" + std::to_string(start.scene) + ": the game has scenes 0 to " +
                       std::to_string(page.engine->scenes().count() - 1),
                   true);
            return 0;
        }
        touchdown::WindowGameConfig config;
        config.bot = start.bot;
        config.font_file = kFontFile;
        config.content_dir = kContentDir;
        page.game = std::make_unique<touchdown::WindowGame>(*page.engine, config);
        page.game->start(start.scene);
    } catch (const fr::WindowError& e) {
        report(e.what(), true);
        return 0;
    } catch (const std::exception& e) {
        report(std::string("the game did not start: ") + e.what(), true);
        return 0;
    }
    page.store_writes = page.engine->store().writes();
    if (auto* audio = page.game->audio(); audio && !audio->ok()) report(audio->error(), false);
    page.running = true;
    // The browser calls frame() before each repaint; nothing here blocks.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
