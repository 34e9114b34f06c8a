// EngineSystem: a service that takes part in the frame (input, physics, audio, widgets). The
// engine calls each system at fixed points of the frame order written in engine.h.
#pragma once

#include <cstddef>

namespace td {

class Engine;

class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void begin_frame(Engine&) {}               // step 1: take this frame's input
    virtual void fixed_step(Engine&, float /*dt*/) {}  // step 4, after the components' physics hooks
    virtual void after_late_update(Engine&) {}         // between steps 8 and 9
    virtual void before_gui(Engine&) {}                // step 9, before the components draw
    virtual void end_frame(Engine&) {}                 // after step 10
    virtual void scene_unloading(Engine&) {}           // before a scene's objects go
};

// A small integer per system type, so typed lookup is an index, not a search.
namespace detail {
inline std::size_t next_system_type_id() {
    static std::size_t next = 0;
    return next++;
}
template <class T>
std::size_t system_type_id() {
    static const std::size_t id = next_system_type_id();
    return id;
}
}  // namespace detail

}  // namespace td
