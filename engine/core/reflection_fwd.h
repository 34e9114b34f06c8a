// What a component's header and the object model need of reflection: the names of its types, the
// argument an operation takes, and the description of a registered class. The machinery itself
// (field and operation descriptions, ClassBuilder, the registry) is in reflection.h, which only the
// files that describe, register or inspect classes include, so a change there rebuilds only them.
#pragma once

#include <cstdint>
#include <string_view>
#include <typeinfo>

namespace td {

template <class T>
class ClassBuilder;
struct ClassInfo;
struct FieldInfo;
struct OpInfo;
class ClassRegistry;

// The argument an operation takes. Strings are views so that a call allocates nothing; the
// caller keeps the text alive for the call.
enum class ArgKind : std::uint8_t { None, Bool, Int, Float, String };
const char* to_string(ArgKind kind);

struct Arg {
    ArgKind kind = ArgKind::None;
    bool b = false;
    int i = 0;
    float f = 0.0f;
    std::string_view s;

    static Arg none() { return {}; }
    static Arg of(bool v) { return {ArgKind::Bool, v, 0, 0.0f, {}}; }
    static Arg of(int v) { return {ArgKind::Int, false, v, 0.0f, {}}; }
    static Arg of(float v) { return {ArgKind::Float, false, 0, v, {}}; }
    static Arg of(std::string_view v) { return {ArgKind::String, false, 0, 0.0f, v}; }
};

// The registered description of the class `type`; throws std::logic_error if it is not registered.
const ClassInfo& registered_class(const std::type_info& type);

}  // namespace td
