// The engine the game runs on, the same in every program: the engine modules' component classes,
// and the systems the game's components look for when a scene loads.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/runtime/engine.h"

namespace game {

// The engine modules' component classes (physics, animation, widgets, cameras and renderers,
// audio, services). Names are
// interned in the order classes register, so every program calls this first. Safe to call more
// than once.
void register_engine_module_classes();

// Adds the systems: scripted input, the canvas, the buttons the window places, physics, audio with the clips
// that `content_dir`/audio/clips.json lists (absent: none), the device, the ads, the localization of
// `content_dir`/locale and the immediate-mode GUI. Throws td::SceneError when the clip list is unreadable.
void add_game_systems(td::Engine& engine, const std::filesystem::path& content_dir);

// An engine for the game alone: the engine modules' and the game's classes registered, the
// class-wide values started over (as for a new process), the systems added and, when asked for,
// the scene list of `content_dir`. Its store lives in memory.
std::unique_ptr<td::Engine> make_game_engine(const std::filesystem::path& content_dir,
                                             bool with_scene_list = false);

// The content folder this build was made with.
std::filesystem::path built_in_content_dir();

}  // namespace game
