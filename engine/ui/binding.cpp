// Bindings: argument text, resolution with precise errors, and the allocation-free call loop.
#include "engine/ui/binding.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/math/format.h"
#include "engine/math/shortest.h"
#include "engine/scene/scene_manager.h"

namespace td {

// Turns a widget's four text lists into a vector of ready calls, then makes those calls when the
// event happens. resolve() does the text work up front: for each entry it finds the object, a
// component on it and the operation, and has parse_arg_text() turn the argument into a BoundArg.
// run() then walks the stored calls, turning each handle back into a component and each BoundArg
// into an Arg through view(). A string Arg points into the BoundArg's own string, so it is valid
// only while that BoundArg lives unchanged.
Arg BoundArg::view() const {
    switch (kind) {
        case ArgKind::None:
            return Arg::none();
        case ArgKind::Bool:
            return Arg::of(b);
        case ArgKind::Int:
            return Arg::of(i);
        case ArgKind::Float:
            return Arg::of(f);
        case ArgKind::String:
            return Arg::of(std::string_view(s));
    }
    return Arg::none();
}

BoundArg parse_arg_text(std::string_view text) {
    BoundArg a;
    // The bare word none means no argument, so passing that word as text takes "string:none".
    if (text.empty() || text == "none") return a;
    // Only the first colon splits, so "string:a:b" gives the kind "string" and the value "a:b".
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        throw std::invalid_argument("argument '" + std::string(text) +
                                    "' has no kind; write bool:, int:, float: or string: before the value");
    const auto kind = text.substr(0, colon);
    const auto value = text.substr(colon + 1);
    // The value is taken as it stands, spaces included. "string:" is an empty string argument,
    // which is not the same as no argument.
    if (kind == "string") {
        a.kind = ArgKind::String;
        a.s = std::string(value);
        return a;
    }
    if (kind == "bool") {
        a.kind = ArgKind::Bool;
        // The spelling must match exactly: "True" or "1" throws. For "false" nothing is assigned,
        // because a.b starts out false.
        if (value == "true")
            a.b = true;
        else if (value != "false")
            throw std::invalid_argument("argument '" + std::string(text) + "': a bool is true or false");
        return a;
    }
    if (kind == "int") {
        a.kind = ArgKind::Int;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), a.i);
        // from_chars skips no leading space and takes no plus sign, so "int: 3" and "int:+3" fail.
        // A number too large for an int sets ec. The end test catches leftovers: "int:3x" reads 3
        // and stops at the x.
        if (value.empty() || ec != std::errc{} || end != value.data() + value.size())
            throw std::invalid_argument("argument '" + std::string(text) + "': not an int");
        return a;
    }
    if (kind == "float") {
        a.kind = ArgKind::Float;
        // strtof needs a terminating null, which a string_view does not promise, hence the copy.
        const std::string v(value);
        char* end = nullptr;
        a.f = std::strtof(v.c_str(), &end);
        // strtof accepts "inf" and "nan" in full and turns "1e99" into infinity, so the end test
        // alone would let them through; isfinite turns them away.
        if (v.empty() || end != v.c_str() + v.size() || !std::isfinite(a.f))
            throw std::invalid_argument("argument '" + std::string(text) + "': not a finite float");
        return a;
    }
    throw std::invalid_argument("argument '" + std::string(text) + "' has unknown kind '" +
                                std::string(kind) + "'; use bool, int, float or string");
}

std::string arg_text(const Arg& arg) {
    switch (arg.kind) {
        case ArgKind::None:
            // No argument is written as empty text, which parse_arg_text() reads back as
            // ArgKind::None, just as it reads "none".
            return "";
        case ArgKind::Bool:
            return arg.b ? "bool:true" : "bool:false";
        case ArgKind::Int:
            return "int:" + to_text(arg.i);
        case ArgKind::Float:
            return "float:" + shortest_text(arg.f);
        case ArgKind::String:
            return "string:" + std::string(arg.s);
    }
    return "";
}

std::string describe_arg_kind(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "no argument";
        case ArgKind::Int:
            return "an int";
        default:
            return std::string("a ") + to_string(kind);
    }
}

namespace {

// With a class given, the match is by the address of its ClassInfo, so a component of a derived
// class does not count. The operation is not looked at in that case and the caller has to check
// it. Without a class, the first live component that has the operation wins. Returns null when
// nothing fits.
const GameComponent* find_on(const SceneObject& o, const ClassInfo* cls, NameId op) {
    for (auto& c : o.components()) {
        if (c->destroyed()) continue;
        if (cls ? &c->class_info() == cls : c->class_info().find_op(op) != nullptr) return c.get();
    }
    return nullptr;
}

}  // namespace

void BoundCalls::resolve(World& world, const SceneObject& owner, std::string_view widget,
                         std::string_view event, const BindingLists& lists, bool value_event) {
    const std::size_t n = lists.targets.size();
    auto where = [&](std::size_t i) {
        return owner.path() + ": " + std::string(widget) + " " + std::string(event) + " binding " +
               std::to_string(i) + ": ";
    };
    // The argument list may be shorter but not longer, since an extra argument would belong to no
    // entry. With two targets, classes and operations, one argument passes and three throw.
    if (lists.classes.size() != n || lists.ops.size() != n || lists.args.size() > n)
        throw SceneError(owner.path() + ": " + std::string(widget) + " " + std::string(event) + " has " +
                         std::to_string(n) + " targets, " + std::to_string(lists.classes.size()) +
                         " classes, " + std::to_string(lists.ops.size()) + " operations and " +
                         std::to_string(lists.args.size()) + " arguments; the first three must match");
    // The calls are gathered in a local vector and moved into calls_ only after the last entry has
    // passed, so a throw at any entry leaves the members as they were.
    std::vector<Call> calls;
    calls.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& path = lists.targets[i];
        const std::string& class_name = lists.classes[i];
        const std::string& op_name = lists.ops[i];
        const SceneObject* target = path.empty() ? &owner : world.find_path(path);
        if (!target) throw SceneError(where(i) + "no object at path '" + path + "'");
        // Used in messages only: an empty path would otherwise show up as ''.
        const std::string target_name = path.empty() ? owner.path() : path;
        if (op_name.empty()) throw SceneError(where(i) + "no operation named for '" + target_name + "'");
        const ClassInfo* cls = nullptr;
        if (!class_name.empty()) {
            cls = ClassRegistry::global().find(class_name);
            if (!cls) throw SceneError(where(i) + "no component class named '" + class_name + "'");
        }
        // Interning here (not per call) lets a name no class has yet still be reported cleanly.
        const NameId op_id = NameId::intern(op_name);
        const GameComponent* component = find_on(*target, cls, op_id);
        if (!component) {
            if (cls)
                throw SceneError(where(i) + "object '" + target_name + "' has no " + class_name +
                                 " component");
            throw SceneError(where(i) + "no component on '" + target_name + "' has an operation '" + op_name +
                             "'");
        }
        const OpInfo* op = component->class_info().find_op(op_id);
        // Fails only for an entry that names a class, because without one find_on() has already
        // picked a component that has the operation.
        if (!op)
            throw SceneError(where(i) + component->class_info().name + " has no operation '" + op_name + "'");
        Call call;
        call.target = component->handle();
        call.op = op;
        // Both branches yield a temporary string, which the reference keeps alive to the end of
        // this pass.
        const std::string& text = i < lists.args.size() ? lists.args[i] : std::string();
        try {
            call.arg = parse_arg_text(text);
        } catch (const std::invalid_argument& e) {
            // parse_arg_text() knows only the text, so the object, event and binding index are
            // added here and the error becomes a SceneError like the others.
            throw SceneError(where(i) + e.what());
        }
        // This case must come before the kind check, which would reject the missing constant. An
        // entry with "float:0.5" does not get here and passes 0.5 whatever the event's value is.
        // Kinds are not converted: "int:3" for an operation taking a float throws. For an
        // operation without an argument, a constant is not checked at all.
        if (call.arg.kind == ArgKind::None && value_event && op->arg == ArgKind::Float) {
            call.pass_value = true;
        } else if (op->arg != ArgKind::None && call.arg.kind != op->arg) {
            throw SceneError(where(i) + component->class_info().name + "." + op_name + " takes " +
                             describe_arg_kind(op->arg) + ", but the binding gives " +
                             describe_arg_kind(call.arg.kind));
        }
        calls.push_back(std::move(call));
    }
    calls_ = std::move(calls);
    source_count_ = n;
    resolved_ = true;
}

void append_binding(std::vector<std::string>& targets, std::vector<std::string>& classes,
                    std::vector<std::string>& ops, std::vector<std::string>& args, std::string target,
                    std::string component_class, std::string op, std::string arg) {
    // Runs before the push, while targets still has its old size. With 3 targets and 1 argument,
    // two empty arguments are added and the new one lands at index 3, beside its target. The
    // classes and operations are not padded, so they must already be as long as the targets.
    args.resize(targets.size());
    targets.push_back(std::move(target));
    classes.push_back(std::move(component_class));
    ops.push_back(std::move(op));
    args.push_back(std::move(arg));
}

bool BoundCalls::run(World& world, ComponentHandle guard, float value) const {
    // Indexing (not iterators) keeps this safe if a call re-resolves the owner's bindings.
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        const Call& call = calls_[i];
        // The handle is looked up anew for each call, because an earlier call in this same loop
        // may have destroyed the target.
        GameComponent* target = world.resolve(call.target);
        if (target && !target->destroyed()) {
            const Arg arg = call.pass_value ? Arg::of(value) : call.arg.view();
            call.op->invoke(*target, arg);
        }
        // Checked after each entry, since a call may have destroyed the widget that owns this
        // object. The test uses only the parameters, so no member is read before it is known that
        // the owner still exists. With no entries the guard is not checked and the result is true.
        if (world.resolve(guard) == nullptr) return false;
    }
    return true;
}

}  // namespace td
