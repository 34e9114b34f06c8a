// The scene list (by index and name) and asynchronous loading: a load spreads over a few frames
// with progress from 0 to 1, then swaps scenes at the frame's loading step. Objects kept across
// scenes survive the swap. A scene that fails to build, or that the gate refuses, leaves the
// current one in place.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace td {

class World;
class Engine;
class SceneObject;

// A scene that could not be built; the message names the file, object, component and field.
class SceneError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct SceneDef {
    std::string name;
    std::string file;                   // for messages and the gate; may be empty
    std::function<void(World&)> build;  // builds the scene's objects; throws SceneError
};

// Looks at a scene that is built but not yet live: none of its hooks have run and the outgoing
// scene still stands beside it. `built` holds the incoming scene's objects only, in creation
// order. An empty answer lets the scene go live; any other refuses it with that reason, the way
// a scene that fails to build is refused.
using SceneGate =
    std::function<std::string(const SceneDef& def, int index, const std::vector<SceneObject*>& built)>;

struct AsyncLoad {
    int scene_index = -1;
    float progress = 0.0f;
    bool done = false;
    std::string error;  // set when the scene failed to build (then done is true too)
};

class SceneManager {
  public:
    static constexpr int kLoadFrames = 4;

    explicit SceneManager(Engine& engine) : engine_(engine) {}

    int add(SceneDef def);
    int count() const { return static_cast<int>(scenes_.size()); }
    const SceneDef& scene(int index) const { return scenes_.at(static_cast<std::size_t>(index)); }
    int index_of(const std::string& name) const;  // -1 when absent

    int active_index() const { return active_index_; }
    const std::string& active_name() const;

    // Starts a load; a load already in progress is replaced. Returns the operation to watch.
    std::shared_ptr<AsyncLoad> load_async(int index);
    std::shared_ptr<AsyncLoad> reload() { return load_async(active_index_); }
    // Loads at once (start-up, tests). Throws SceneError when the scene is bad.
    void load_now(int index);
    bool loading() const { return pending_ != nullptr; }
    // Every later load passes the gate first; an empty one (the default) lets every scene
    // that builds go live.
    void set_gate(SceneGate gate) { gate_ = std::move(gate); }

    // Frame step 2.
    void advance();

  private:
    void swap_to(int index);

    Engine& engine_;
    std::vector<SceneDef> scenes_;
    SceneGate gate_;
    int active_index_ = -1;
    std::shared_ptr<AsyncLoad> pending_;
    int frames_waited_ = 0;
};

}  // namespace td
