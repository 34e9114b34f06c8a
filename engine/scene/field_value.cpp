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
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/math/shortest.h"

namespace td {

using nlohmann::json;

namespace {

struct Element {
    bool b = false;
    int i = 0;
    float f = 0.0f;
    std::string s;
    Vec2 v2;
    Vec3 v3;
    Color c;
    Quat q;
    SceneObject* o = nullptr;
    GameComponent* comp = nullptr;
};

// How references are treated while reading a value.
struct RefMode {
    const ObjectLookup* lookup = nullptr;  // null: check the shape only
    bool* unresolved = nullptr;            // set instead of throwing when a reference names nothing
};

std::string shown(const json& v) {
    std::string text = v.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

[[noreturn]] void bad(const std::string& expected, const json& got) {
    throw FieldValueError("expected " + expected + ", got " + shown(got));
}

float to_float(const json& v, const std::string& expected) {
    if (!v.is_number()) bad(expected, v);
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        throw FieldValueError("number " + shown(v) + " is out of range for a float");
    return static_cast<float>(d);
}

// Exactly `n` numbers (or `n - 1` when `optional_last`), as floats.
std::vector<float> numbers(const json& v, std::size_t n, const std::string& expected,
                           bool optional_last = false) {
    if (!v.is_array() || !(v.size() == n || (optional_last && v.size() == n - 1))) bad(expected, v);
    std::vector<float> out;
    for (auto& e : v) out.push_back(to_float(e, expected));
    return out;
}

std::string demangled(const char* mangled) {
    int status = 0;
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

GameComponent* pick_component(const FieldInfo& field, SceneObject& object, std::string_view class_name,
                              std::string_view path) {
    const std::string where = quoted(path);
    if (!class_name.empty()) {
        if (!ClassRegistry::global().find(class_name))
            throw FieldValueError("unknown component class \"" + std::string(class_name) + "\"");
        for (auto& c : object.components()) {
            if (c->destroyed() || c->class_info().name != class_name) continue;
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

Element parse_element(const FieldInfo& field, const json& v, const RefMode& mode) {
    Element e;
    switch (field.kind) {
        case ValueKind::Bool:
            if (!v.is_boolean()) bad("true or false", v);
            e.b = v.get<bool>();
            break;
        case ValueKind::Int:
            if (!v.is_number_integer()) bad("an integer", v);
            if (v.is_number_unsigned() ? v.get<std::uint64_t>() > std::numeric_limits<int>::max()
                                       : (v.get<std::int64_t>() > std::numeric_limits<int>::max() ||
                                          v.get<std::int64_t>() < std::numeric_limits<int>::min()))
                throw FieldValueError("integer " + shown(v) + " is out of range");
            e.i = static_cast<int>(v.get<std::int64_t>());
            break;
        case ValueKind::Float:
            e.f = to_float(v, "a number");
            break;
        case ValueKind::String:
            if (!v.is_string()) bad("a string", v);
            e.s = v.get<std::string>();
            break;
        case ValueKind::Vec2: {
            auto n = numbers(v, 2, "[x, y]");
            e.v2 = {n[0], n[1]};
            break;
        }
        case ValueKind::Vec3: {
            auto n = numbers(v, 3, "[x, y, z]");
            e.v3 = {n[0], n[1], n[2]};
            break;
        }
        case ValueKind::Color: {
            auto n = numbers(v, 4, "[r, g, b] or [r, g, b, a]", true);
            e.c = {n[0], n[1], n[2], n.size() == 4 ? n[3] : 1.0f};
            break;
        }
        case ValueKind::Quat: {
            auto n = numbers(v, 3, "Euler degrees [x, y, z]");
            e.q = Quat::from_euler(n[0], n[1], n[2]);
            break;
        }
        case ValueKind::Object:
            if (v.is_null()) break;
            if (!v.is_string() || v.get_ref<const std::string&>().empty()) bad("an object path or null", v);
            if (mode.lookup) e.o = find_object(v.get_ref<const std::string&>(), mode);
            break;
        case ValueKind::Component: {
            if (v.is_null()) break;
            if (!v.is_string() || v.get_ref<const std::string&>().empty())
                bad("\"path\", \"path:ClassName\" or null", v);
            std::string_view text = v.get_ref<const std::string&>();
            std::string_view path = text, class_name;
            if (auto colon = text.rfind(':'); colon != std::string_view::npos) {
                path = text.substr(0, colon);
                class_name = text.substr(colon + 1);
                if (path.empty() || class_name.empty()) bad("\"path\", \"path:ClassName\" or null", v);
            }
            if (!mode.lookup) {
                if (!class_name.empty() && !ClassRegistry::global().find(class_name))
                    throw FieldValueError("unknown component class \"" + std::string(class_name) + "\"");
                break;
            }
            SceneObject* o = find_object(path, mode);
            if (!o) break;
            if (mode.unresolved) {
                try {
                    e.comp = pick_component(field, *o, class_name, path);
                } catch (const FieldValueError&) {
                    *mode.unresolved = true;
                }
            } else {
                e.comp = pick_component(field, *o, class_name, path);
            }
            break;
        }
    }
    return e;
}

std::vector<Element> parse_value(const FieldInfo& field, const json& v, const RefMode& mode) {
    std::vector<Element> out;
    if (!field.is_array) {
        out.push_back(parse_element(field, v, mode));
        return out;
    }
    if (!v.is_array()) bad("an array", v);
    for (std::size_t i = 0; i < v.size(); ++i) {
        try {
            out.push_back(parse_element(field, v[i], mode));
        } catch (const FieldValueError& e) {
            throw FieldValueError("element " + std::to_string(i) + ": " + e.what());
        }
    }
    return out;
}

void store(ValueKind kind, void* dst, const Element& e) {
    switch (kind) {
        case ValueKind::Bool:
            *static_cast<bool*>(dst) = e.b;
            break;
        case ValueKind::Int:
            *static_cast<int*>(dst) = e.i;
            break;
        case ValueKind::Float:
            *static_cast<float*>(dst) = e.f;
            break;
        case ValueKind::String:
            *static_cast<std::string*>(dst) = e.s;
            break;
        case ValueKind::Vec2:
            *static_cast<Vec2*>(dst) = e.v2;
            break;
        case ValueKind::Vec3:
            *static_cast<Vec3*>(dst) = e.v3;
            break;
        case ValueKind::Color:
            *static_cast<Color*>(dst) = e.c;
            break;
        case ValueKind::Quat:
            *static_cast<Quat*>(dst) = e.q;
            break;
        case ValueKind::Object:
            *static_cast<SceneObject**>(dst) = e.o;
            break;
        case ValueKind::Component:
            // Stored the way World::spawn copies component fields: component classes derive
            // from GameComponent alone, so the base pointer is the derived pointer.
            *static_cast<GameComponent**>(dst) = e.comp;
            break;
    }
}

Element load(ValueKind kind, const void* src) {
    Element e;
    switch (kind) {
        case ValueKind::Bool:
            e.b = *static_cast<const bool*>(src);
            break;
        case ValueKind::Int:
            e.i = *static_cast<const int*>(src);
            break;
        case ValueKind::Float:
            e.f = *static_cast<const float*>(src);
            break;
        case ValueKind::String:
            e.s = *static_cast<const std::string*>(src);
            break;
        case ValueKind::Vec2:
            e.v2 = *static_cast<const Vec2*>(src);
            break;
        case ValueKind::Vec3:
            e.v3 = *static_cast<const Vec3*>(src);
            break;
        case ValueKind::Color:
            e.c = *static_cast<const Color*>(src);
            break;
        case ValueKind::Quat:
            e.q = *static_cast<const Quat*>(src);
            break;
        case ValueKind::Object:
            e.o = *static_cast<SceneObject* const*>(src);
            break;
        case ValueKind::Component:
            e.comp = *static_cast<GameComponent* const*>(src);
            break;
    }
    return e;
}

void store_all(const FieldInfo& field, GameComponent* component, const std::vector<Element>& elements) {
    if (!field.is_array) {
        store(field.kind, field.address(component), elements.front());
        return;
    }
    field.resize(component, elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
        store(field.kind, field.element(component, i), elements[i]);
}

double shortest(float f) {
    return shortest_as_double(f);
}

double rounded_angle(float deg) {
    double r = std::round(static_cast<double>(deg) * 1000.0) / 1000.0;
    if (r >= 360.0) r -= 360.0;
    return r == 0.0 ? 0.0 : r;  // no "-0.0"
}

json read_element(ValueKind kind, const void* p, const LiveSet* live) {
    switch (kind) {
        case ValueKind::Bool:
            return *static_cast<const bool*>(p);
        case ValueKind::Int:
            return *static_cast<const int*>(p);
        case ValueKind::Float:
            return shortest(*static_cast<const float*>(p));
        case ValueKind::String:
            return *static_cast<const std::string*>(p);
        case ValueKind::Vec2: {
            auto& v = *static_cast<const Vec2*>(p);
            return json::array({shortest(v.x), shortest(v.y)});
        }
        case ValueKind::Vec3: {
            auto& v = *static_cast<const Vec3*>(p);
            return json::array({shortest(v.x), shortest(v.y), shortest(v.z)});
        }
        case ValueKind::Color: {
            auto& c = *static_cast<const Color*>(p);
            return json::array({shortest(c.r), shortest(c.g), shortest(c.b), shortest(c.a)});
        }
        case ValueKind::Quat: {
            Vec3 e = static_cast<const Quat*>(p)->euler();
            return json::array({rounded_angle(e.x), rounded_angle(e.y), rounded_angle(e.z)});
        }
        case ValueKind::Object: {
            auto* o = *static_cast<SceneObject* const*>(p);
            if (!o) return nullptr;
            if (live && !live->has(o)) return "<destroyed>";
            return o->path();
        }
        case ValueKind::Component: {
            auto* c = *static_cast<GameComponent* const*>(p);
            if (!c) return nullptr;
            if (live && !live->has(c)) return "<destroyed>";
            return component_reference_text(*c);
        }
    }
    return nullptr;
}

bool near(float a, float b, float tolerance) {
    return std::fabs(a - b) <= tolerance * std::max(1.0f, std::fabs(b));
}

bool element_equals(ValueKind kind, const void* p, const Element& e, float tol) {
    switch (kind) {
        case ValueKind::Bool:
            return *static_cast<const bool*>(p) == e.b;
        case ValueKind::Int:
            return *static_cast<const int*>(p) == e.i;
        case ValueKind::Float:
            return near(*static_cast<const float*>(p), e.f, tol);
        case ValueKind::String:
            return *static_cast<const std::string*>(p) == e.s;
        case ValueKind::Vec2: {
            auto& v = *static_cast<const Vec2*>(p);
            return near(v.x, e.v2.x, tol) && near(v.y, e.v2.y, tol);
        }
        case ValueKind::Vec3: {
            auto& v = *static_cast<const Vec3*>(p);
            return near(v.x, e.v3.x, tol) && near(v.y, e.v3.y, tol) && near(v.z, e.v3.z, tol);
        }
        case ValueKind::Color: {
            auto& c = *static_cast<const Color*>(p);
            return near(c.r, e.c.r, tol) && near(c.g, e.c.g, tol) && near(c.b, e.c.b, tol) &&
                   near(c.a, e.c.a, tol);
        }
        case ValueKind::Quat:
            return approx_equal(*static_cast<const Quat*>(p), e.q, tol);
        case ValueKind::Object:
            return *static_cast<SceneObject* const*>(p) == e.o;
        case ValueKind::Component:
            return *static_cast<GameComponent* const*>(p) == e.comp;
    }
    return false;
}

}  // namespace

LiveSet::LiveSet(const World& world) {
    world.visit_depth_first([this](SceneObject& o) {
        objects_.insert(&o);
        for (auto& c : o.components())
            if (!c->destroyed()) components_.insert(c.get());
    });
}

void check_field_value(const FieldInfo& field, const json& value) {
    parse_value(field, value, RefMode{});
}

void write_field_value(const FieldInfo& field, GameComponent* component, const json& value,
                       const ObjectLookup& lookup) {
    auto elements = parse_value(field, value, RefMode{&lookup, nullptr});
    store_all(field, component, elements);
    note_reflected_write();
}

std::function<void()> snapshot_field(const FieldInfo& field, GameComponent* component) {
    std::vector<Element> saved;
    if (field.is_array) {
        const std::size_t n = field.size(component);
        for (std::size_t i = 0; i < n; ++i) saved.push_back(load(field.kind, field.element(component, i)));
    } else {
        saved.push_back(load(field.kind, field.address(component)));
    }
    return [&field, component, saved = std::move(saved)] { store_all(field, component, saved); };
}

json read_field_value(const FieldInfo& field, GameComponent* component, const LiveSet* live) {
    if (!field.is_array) return read_element(field.kind, field.address(component), live);
    json out = json::array();
    const std::size_t n = field.size(component);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(read_element(field.kind, field.element(component, i), live));
    return out;
}

bool field_value_equals(const FieldInfo& field, GameComponent* component, const json& expected,
                        const ObjectLookup& lookup, float tolerance) {
    bool unresolved = false;
    auto elements = parse_value(field, expected, RefMode{&lookup, &unresolved});
    if (unresolved) return false;
    if (!field.is_array)
        return element_equals(field.kind, field.address(component), elements.front(), tolerance);
    if (field.size(component) != elements.size()) return false;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!element_equals(field.kind, field.element(component, i), elements[i], tolerance)) return false;
    return true;
}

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
    for (const ClassInfo* c : ClassRegistry::global().all())
        if (field.component_type_name == c->type.name()) return c->name;
    return demangled(field.component_type_name.c_str());
}

std::string component_reference_text(const GameComponent& component) {
    return component.object().path() + ":" + component.class_info().name;
}

}  // namespace td
