// Bindings: calls that a widget makes when something happens to it (a button's click, a slider's
// new value), written in scene data as text and resolved once into component handles and operations.
//
// A widget keeps each event's bindings as four parallel string lists, so a scene file fills them
// through ordinary reflected fields. For a button's click, entry i of
//
//   click_targets  the target object's path from the world root ("Canvas/Pause"); empty means the
//                  widget's own object
//   click_classes  the registered component class on that object ("PauseMenu"); empty means the
//                  first component there that has the operation
//   click_ops      the operation's name ("show")
//   click_args     the constant argument: "" or "none", "bool:true", "bool:false", "int:3",
//                  "float:0.5", "string:any text" (everything after the first colon); this list may
//                  be shorter than the others, missing entries meaning no argument
//
// makes one call. A value event (a slider's change) passes its value to an operation taking a float
// when the entry gives no constant; an operation without an argument is called without one.
//
// Resolving checks everything at once and throws td::SceneError naming the widget's object path, the
// event, the binding index and what is missing. At call time a target destroyed since is skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/reflection_fwd.h"

namespace td {

class World;
class SceneObject;

// A constant argument parsed from its text; the string lives here so the Arg view stays valid.
struct BoundArg {
    ArgKind kind = ArgKind::None;
    bool b = false;
    int i = 0;
    float f = 0.0f;
    std::string s;

    Arg view() const;
};

// Throws std::invalid_argument saying what is wrong with the text.
BoundArg parse_arg_text(std::string_view text);
// The text form of an argument, as parse_arg_text reads it.
std::string arg_text(const Arg& arg);
// "no argument", "a bool", "an int", "a float", "a string": for messages.
std::string describe_arg_kind(ArgKind kind);

// The four lists of one event, as a widget's reflected fields hold them.
struct BindingLists {
    const std::vector<std::string>& targets;
    const std::vector<std::string>& classes;
    const std::vector<std::string>& ops;
    const std::vector<std::string>& args;
};

// The four lists of one event as fields of the widget class W, with the event's name for messages:
// the table a widget with several events keeps.
template <class W>
struct EventFields {
    std::vector<std::string> W::*targets;
    std::vector<std::string> W::*classes;
    std::vector<std::string> W::*ops;
    std::vector<std::string> W::*args;
    const char* name;

    BindingLists of(const W& w) const { return {w.*targets, w.*classes, w.*ops, w.*args}; }
};

// Appends one binding to an event's lists, padding the argument list so that its entries line up.
void append_binding(std::vector<std::string>& targets, std::vector<std::string>& classes,
                    std::vector<std::string>& ops, std::vector<std::string>& args, std::string target,
                    std::string component_class, std::string op, std::string arg);

class BoundCalls {
  public:
    // Resolves every entry against `world`. `widget` names the widget class in messages and
    // `event` the event ("on_click"). With `value_event`, an entry without a constant passes the
    // event's float value. On a throw the previous resolution is kept.
    void resolve(World& world, const SceneObject& owner, std::string_view widget, std::string_view event,
                 const BindingLists& lists, bool value_event);
    bool resolved() const { return resolved_; }
    // Resolved from this many entries (to notice entries added to the lists since).
    std::size_t source_count() const { return source_count_; }
    // Resolved, from as many entries as the lists now hold.
    bool current(std::size_t entries) const { return resolved_ && source_count_ == entries; }
    void invalidate() { resolved_ = false; }
    std::size_t size() const { return calls_.size(); }

    // Makes the calls in order, without allocating. `value` is the value of a value event.
    // Stops and returns false as soon as the component behind `guard` is gone (a call destroyed it).
    bool run(World& world, ComponentHandle guard, float value = 0.0f) const;

  private:
    struct Call {
        ComponentHandle target;
        const OpInfo* op = nullptr;
        BoundArg arg;
        bool pass_value = false;
    };
    std::vector<Call> calls_;
    std::size_t source_count_ = 0;
    bool resolved_ = false;
};

}  // namespace td
