// Field values to and from JSON. A value is first read completely into plain elements and only
// then stored, so a bad value (or a bad element of an array) leaves the field as it was.
#include "engine/scene/field_value.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/math/shortest.h"

namespace td {

using nlohmann::json;

namespace {

// How references are treated while reading a value.
struct RefMode {
    // Three modes come out of these two pointers. Both null checks the shape, a lookup alone makes
    // a missing reference an error, and both together turn a missing reference into a flag for the
    // caller.
    const ObjectLookup* lookup = nullptr;  // null: check the shape only
    bool* unresolved = nullptr;            // set instead of throwing when a reference names nothing
};

// Text over 40 bytes keeps its first 37 and gains three dots, so a long value adds exactly 40
// bytes to a message.
std::string shown(const json& v) {
    // The replace handler matters because the default one throws the JSON library's own exception
    // on invalid UTF-8, which would hide the error being reported.
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// The parse functions rely on this not returning: after a failed check they go straight on to read
// the value without a return of their own.
[[noreturn]] void bad(const std::string& expected, const json& got) {
    throw FieldValueError("expected " + expected + ", got " + shown(got));
}

float to_float(const json& v, const std::string& expected) {
    if (!v.is_number()) bad(expected, v);
    const double d = v.get<double>();
    // The range is tested as a double, before narrowing, since converting a double beyond the
    // float range is undefined. 1e39 is refused here; an integer such as 3 passes and becomes
    // 3.0f.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw FieldValueError("number " + shown(v) + " is out of range for a float");
    return static_cast<float>(d);
}

// Exactly `n` numbers (or `n - 1` when `optional_last`), as floats.
std::vector<float> numbers(const json& v, std::size_t n, const std::string& expected,
                           bool optional_last = false) {
    // With n = 4 and `optional_last`, sizes 3 and 4 pass, so that caller must look at the size of
    // the result before using the last number.
    if (!v.is_array() || !(v.size() == n || (optional_last && v.size() == n - 1))) bad(expected, v);
    std::vector<float> out;
    for (auto& e : v) out.push_back(to_float(e, expected));
    return out;
}

std::string demangled(const char* mangled) {
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
    // mangled name is returned unchanged.
    std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && text ? std::string(text.get()) : std::string(mangled);
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) on `"\"" + std::string(...)` when optimising.
std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

// Does not return null: it gives a live component that the field accepts or throws. A named class
// is matched by its exact registered name; without one, the first component in the object's order
// that fits is taken.
GameComponent* pick_component(const FieldInfo& field, SceneObject& object, std::string_view class_name,
                              std::string_view path) {
    const std::string where = quoted(path);
    if (!class_name.empty()) {
        // Asked before the object is searched, so a misspelt class is reported as unknown and not
        // as missing from this object.
        if (!ClassRegistry::global().find(class_name))
            throw FieldValueError("unknown component class \"" + std::string(class_name) + "\"");
        for (auto& c : object.components()) {
            if (c->destroyed() || c->class_info().name != class_name) continue;
            // The first live component of the named class decides. If the field cannot hold it,
            // the search ends with an error and later components are not tried.
            if (!field.accepts(*c))
                throw FieldValueError("the " + std::string(class_name) + " on " + where +
                                      " does not fit this field, which holds " +
                                      component_field_type_name(field));
            return c.get();
        }
        throw FieldValueError("object " + where + " has no " + std::string(class_name) + " component");
    }
    for (auto& c : object.components())
        if (!c->destroyed() && field.accepts(*c)) return c.get();
    throw FieldValueError("object " + where + " has no component that fits this field, which holds " +
                          component_field_type_name(field));
}

// `mode.lookup` must be set, as it is dereferenced at once. Null comes back only when
// `mode.unresolved` is given, and the flag is then already true.
SceneObject* find_object(std::string_view path, const RefMode& mode) {
    SceneObject* o = (*mode.lookup)(path);
    if (!o) {
        if (mode.unresolved) {
            *mode.unresolved = true;
            return nullptr;
        }
        throw FieldValueError("no object at path \"" + std::string(path) + "\"");
    }
    return o;
}

// Parsing, one form per element type; `out` starts as the type's default (null references).
void parse(bool& out, const json& v, const FieldInfo&, const RefMode&) {
    if (!v.is_boolean()) bad("true or false", v);
    out = v.get<bool>();
}

void parse(int& out, const json& v, const FieldInfo&, const RefMode&) {
    // The JSON library keeps 3 and 3.0 as different number types, so 3.0 is refused for an int
    // field.
    if (!v.is_number_integer()) bad("an integer", v);
    // Unsigned values are compared as unsigned first. Read as int64, 18446744073709551615 would
    // turn into -1 and slip through the range check.
    if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::numeric_limits<int>::max()
                               : (v.get<std::int64_t>() > std::numeric_limits<int>::max() ||
                                  v.get<std::int64_t>() < std::numeric_limits<int>::min()))
        throw FieldValueError("integer " + shown(v) + " is out of range");
    out = static_cast<int>(v.get<std::int64_t>());
}

void parse(float& out, const json& v, const FieldInfo&, const RefMode&) {
    out = to_float(v, "a number");
}

void parse(std::string& out, const json& v, const FieldInfo&, const RefMode&) {
    if (!v.is_string()) bad("a string", v);
    out = v.get<std::string>();
}

void parse(Vec2& out, const json& v, const FieldInfo&, const RefMode&) {
    auto n = numbers(v, 2, "[x, y]");
    out = {n[0], n[1]};
}

void parse(Vec3& out, const json& v, const FieldInfo&, const RefMode&) {
    auto n = numbers(v, 3, "[x, y, z]");
    out = {n[0], n[1], n[2]};
}

void parse(Color& out, const json& v, const FieldInfo&, const RefMode&) {
    auto n = numbers(v, 4, "[r, g, b] or [r, g, b, a]", true);
    // A missing alpha means opaque: [1, 0, 0] gives {1, 0, 0, 1}.
    out = {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
}

void parse(Quat& out, const json& v, const FieldInfo&, const RefMode&) {
    auto n = numbers(v, 3, "Euler degrees [x, y, z]");
    out = Quat::from_euler(n[0], n[1], n[2]);
}

void parse(SceneObject*& out, const json& v, const FieldInfo&, const RefMode& mode) {
    // Null needs no store, because `out` already starts as a null reference. An empty string is
    // not another way to write null and is refused below.
    if (v.is_null()) return;
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) bad("an object path or null", v);
    // In the shape check there is no lookup, so any non-empty path passes and `out` stays null.
    if (mode.lookup) out = find_object(v.get_ref<const std::string&>(), mode);
}

void parse(GameComponent*& out, const json& v, const FieldInfo& field, const RefMode& mode) {
    if (v.is_null()) return;
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
        bad("\"path\", \"path:ClassName\" or null", v);
    std::string_view text = v.get_ref<const std::string&>();
    std::string_view path = text, class_name;
    // The last colon splits the text: "A:B:Button" is the path "A:B" and the class "Button". Both
    // parts must be non-empty, so "A:" and ":Button" are refused.
    if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
        path = text.substr(0, colon);
        class_name = text.substr(colon + 1);
        if (path.empty() || class_name.empty()) bad("\"path\", \"path:ClassName\" or null", v);
    }
    // Class names can be checked without a scene, so the shape check still catches an unknown one;
    // whether the object exists is left open.
    if (!mode.lookup) {
        if (!class_name.empty() && !ClassRegistry::global().find(class_name))
            throw FieldValueError("unknown component class \"" + std::string(class_name) + "\"");
        return;
    }
    SceneObject* o = find_object(path, mode);
    if (!o) return;
    // While comparing, an object without a fitting component counts as a reference that names
    // nothing, so the error becomes the flag and the comparison can answer false.
    if (mode.unresolved) {
        try {
            out = pick_component(field, *o, class_name, path);
        } catch (const FieldValueError&) {
            *mode.unresolved = true;
        }
    } else {
        out = pick_component(field, *o, class_name, path);
    }
}

// The default value of each kind, in FieldValue's order.
template <std::size_t... I>
const FieldValue& blank(ValueKind kind, std::index_sequence<I...>) {
    // Indexed by `kind`, so the order of ValueKind must match the order of FieldValue's
    // alternatives. A mismatch would parse a field as the wrong type.
    static const FieldValue blanks[] = {FieldValue(std::in_place_index<I>)...};
    return blanks[static_cast<std::size_t>(kind)];
}

FieldValue parse_element(const FieldInfo& field, const json& v, const RefMode& mode) {
    // Copying the blank fixes which alternative the variant holds, and the visit then picks the
    // parse overload for that type.
    FieldValue e = blank(field.kind, std::make_index_sequence<std::variant_size_v<FieldValue>>{});
    std::visit([&](auto& out) { parse(out, v, field, mode); }, e);
    return e;
}

// A plain field gives exactly one element, which lets callers use front() without a check. An
// array field may give none.
std::vector<FieldValue> parse_value(const FieldInfo& field, const json& v, const RefMode& mode) {
    std::vector<FieldValue> out;
    if (!field.is_array) {
        out.push_back(parse_element(field, v, mode));
        return out;
    }
    if (!v.is_array()) bad("an array", v);
    for (std::size_t i = 0; i < v.size(); ++i) {
        try {
            out.push_back(parse_element(field, v[i], mode));
        } catch (const FieldValueError& e) {
            // Adds the zero-based position: [1, 2, "x"] for a float array reports "element 2:
            // expected a number, got "x"".
            throw FieldValueError("element " + std::to_string(i) + ": " + e.what());
        }
    }
    return out;
}

void store_all(const FieldInfo& field, GameComponent* component, const std::vector<FieldValue>& values) {
    if (!field.is_array) {
        field.store(field.address(component), values.front());
        return;
    }
    // Resizing comes first, and each element's address is asked for afterwards, since growing an
    // array can move its storage.
    field.resize(component, values.size());
    for (std::size_t i = 0; i < values.size(); ++i) field.store(field.element(component, i), values[i]);
}

double shortest(float f) {
    return shortest_as_double(f);
}

double rounded_angle(float deg) {
    // Rounding can reach a full turn: 359.9996 becomes 360.0 and then 0. A tiny negative such as
    // -0.0001 rounds to -0.0, which the last line turns into 0.0.
    double r = std::round(static_cast<double>(deg) * 1000.0) / 1000.0;
    if (r >= 360.0) r -= 360.0;
    return r == 0.0 ? 0.0 : r;  // no "-0.0"
}

// Printing, one form per element type.
json form(bool b, const LiveSet*) {
    return b;
}
json form(int i, const LiveSet*) {
    return i;
}
json form(float f, const LiveSet*) {
    return shortest(f);
}
json form(const std::string& s, const LiveSet*) {
    return s;
}
json form(const Vec2& v, const LiveSet*) {
    return json::array({shortest(v.x), shortest(v.y)});
}
json form(const Vec3& v, const LiveSet*) {
    return json::array({shortest(v.x), shortest(v.y), shortest(v.z)});
}
json form(const Color& c, const LiveSet*) {
    return json::array({shortest(c.r), shortest(c.g), shortest(c.b), shortest(c.a)});
}
json form(const Quat& q, const LiveSet*) {
    Vec3 e = q.euler();
    return json::array({rounded_angle(e.x), rounded_angle(e.y), rounded_angle(e.z)});
}
json form(SceneObject* o, const LiveSet* live) {
    if (!o) return nullptr;
    // The set compares addresses only, so this test must come before path(), which follows the
    // pointer. Without `live` the pointer is followed unchecked and must still be valid.
    if (live && !live->has(o)) return "<destroyed>";
    return o->path();
}
json form(GameComponent* c, const LiveSet* live) {
    if (!c) return nullptr;
    if (live && !live->has(c)) return "<destroyed>";
    return component_reference_text(*c);
}

// Comparing, one rule per element type: numbers within a tolerance, the rest exactly.
bool near(float a, float b, float tolerance) {
    // The tolerance is absolute up to 1 and relative to the expected value `b` beyond that. At
    // 1e-4, an expected 1000 allows a difference of 0.1 and an expected 0.01 allows 0.0001. NaN
    // matches nothing.
    return std::fabs(a - b) <= tolerance * std::max(1.0f, std::fabs(b));
}

// Catches bool, int, string and both reference kinds; references are equal when the pointers are.
// The non-template overloads below win for the types that need a tolerance.
template <class T>
bool same(const T& a, const T& b, float) {
    return a == b;
}
bool same(float a, float b, float tol) {
    return near(a, b, tol);
}
bool same(const Vec2& a, const Vec2& b, float tol) {
    return near(a.x, b.x, tol) && near(a.y, b.y, tol);
}
bool same(const Vec3& a, const Vec3& b, float tol) {
    return near(a.x, b.x, tol) && near(a.y, b.y, tol) && near(a.z, b.z, tol);
}
bool same(const Color& a, const Color& b, float tol) {
    return near(a.r, b.r, tol) && near(a.g, b.g, tol) && near(a.b, b.b, tol) && near(a.a, b.a, tol);
}
bool same(const Quat& a, const Quat& b, float tol) {
    return approx_equal(a, b, tol);
}

// `expected` holds the same kind as `current`: both come from one field.
bool same_value(const FieldValue& current, const FieldValue& expected, float tol) {
    // std::get throws std::bad_variant_access if the two kinds differ.
    return std::visit(
        [&](const auto& a) { return same(a, std::get<std::decay_t<decltype(a)>>(expected), tol); }, current);
}

}  // namespace

// Filled once and not updated, so anything created later is reported as destroyed. Components
// already marked destroyed are left out even though their object still lists them.
LiveSet::LiveSet(const World& world) {
    world.visit_depth_first([this](SceneObject& o) {
        objects_.insert(&o);
        for (auto& c : o.components())
            if (!c->destroyed()) components_.insert(c.get());
    });
}

void check_field_value(const FieldInfo& field, const json& value) {
    // The parsed result is dropped; only the throw matters.
    parse_value(field, value, RefMode{});
}

void write_field_value(const FieldInfo& field, GameComponent* component, const json& value,
                       const ObjectLookup& lookup) {
    // The whole value is parsed before the first store. With no flag to set, a reference that
    // names nothing throws here.
    auto elements = parse_value(field, value, RefMode{&lookup, nullptr});
    store_all(field, component, elements);
    note_reflected_write();
}

// The returned function keeps a reference to `field` and the bare `component` pointer, so both
// must outlive it. Values are saved raw, not as JSON, so putting them back needs no lookup and
// loses nothing to rounding.
std::function<void()> snapshot_field(const FieldInfo& field, GameComponent* component) {
    std::vector<FieldValue> saved;
    if (field.is_array) {
        const std::size_t n = field.size(component);
        for (std::size_t i = 0; i < n; ++i) saved.push_back(field.load(field.element(component, i)));
    } else {
        saved.push_back(field.load(field.address(component)));
    }
    return [&field, component, saved = std::move(saved)] { store_all(field, component, saved); };
}

json format_value(const FieldValue& value, const LiveSet* live) {
    return std::visit([&](const auto& v) { return form(v, live); }, value);
}

json read_field_value(const FieldInfo& field, GameComponent* component, const LiveSet* live) {
    if (!field.is_array) return format_value(field.load(field.address(component)), live);
    json out = json::array();
    const std::size_t n = field.size(component);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(format_value(field.load(field.element(component, i)), live));
    return out;
}

bool field_value_equals(const FieldInfo& field, GameComponent* component, const json& expected,
                        const ObjectLookup& lookup, float tolerance) {
    bool unresolved = false;
    auto elements = parse_value(field, expected, RefMode{&lookup, &unresolved});
    // This must come before comparing: an unresolved reference was left null and would otherwise
    // equal a field that holds null.
    if (unresolved) return false;
    if (!field.is_array) return same_value(field.load(field.address(component)), elements.front(), tolerance);
    if (field.size(component) != elements.size()) return false;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!same_value(field.load(field.element(component, i)), elements[i], tolerance)) return false;
    return true;
}

// Arrays are joined by hand because the compact dump puts no space after commas: this gives [1.0,
// 2.0], not [1.0,2.0]. Strings keep their quotes, and an empty array gives [].
std::string value_text(const json& value) {
    if (value.is_array()) {
        std::string out = "[";
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (i) out += ", ";
            out += value_text(value[i]);
        }
        return out + "]";
    }
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string component_field_type_name(const FieldInfo& field) {
    // Matches by the type's runtime name. A field whose class is not registered falls back to the
    // demangled C++ name.
    for (const ClassInfo* c : ClassRegistry::global().all())
        if (field.component_type_name == c->type.name()) return c->name;
    return demangled(field.component_type_name.c_str());
}

// The component form of parse reads this text back, splitting at the last colon. Two components of
// one class on the same object give the same text, which then names the first.
std::string component_reference_text(const GameComponent& component) {
    return component.object().path() + ":" + component.class_info().name;
}

}  // namespace td
