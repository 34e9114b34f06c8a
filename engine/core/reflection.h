// Reflection: each component class describes its fields and operations once, in a static
// `describe(ClassBuilder<T>&)`, which its header declares with only reflection_fwd.h in sight. The
// registry serves the scene reader, delayed calls, broadcasts, button bindings, the object-tree
// printout and the scripted driver; names are resolved when bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/name.h"
#include "engine/core/reflection_fwd.h"
#include "engine/math/color.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace td {

class GameComponent;
class SceneObject;
class Routine;

enum class ValueKind : std::uint8_t { Bool, Int, Float, String, Vec2, Vec3, Color, Quat, Object, Component };
const char* to_string(ValueKind kind);

// One element of a reflected field's value (the field's value, or one element of an array): the
// alternatives stand in ValueKind's order, a component reference as its GameComponent pointer.
using FieldValue =
    std::variant<bool, int, float, std::string, Vec2, Vec3, Color, Quat, SceneObject*, GameComponent*>;
static_assert(std::variant_size_v<FieldValue> == static_cast<std::size_t>(ValueKind::Component) + 1);

struct FieldInfo {
    std::string name;
    ValueKind kind = ValueKind::Int;
    bool is_array = false;
    bool is_static = false;
    // For Component fields: whether a component may be stored there (the field's pointee type).
    std::function<bool(const GameComponent&)> accepts;
    std::string component_type_name;  // for messages

    // Scalars: the address of the value. Arrays: the address of element i after resize.
    std::function<void*(GameComponent*)> address;
    std::function<std::size_t(GameComponent*)> size;
    std::function<void(GameComponent*, std::size_t)> resize;
    std::function<void*(GameComponent*, std::size_t)> element;
    // Read and write one element (at address() or element(i)) as a FieldValue. Made by ClassBuilder
    // for the field's C++ type, so that copying, parsing, printing and comparing values are each
    // written once, over FieldValue.
    FieldValue (*load)(const void* element) = nullptr;
    void (*store)(void* element, const FieldValue& value) = nullptr;

    template <class V>
    V& get(GameComponent& c) const {
        return *static_cast<V*>(address(&c));
    }
};

// Counts field writes made through reflection (scene files, scenarios, the object-tree printout), so a cache
// built from field values can tell when it may be stale.
std::uint64_t reflected_writes();
void note_reflected_write();

struct OpInfo {
    std::string name;
    NameId id;
    ArgKind arg = ArgKind::None;
    bool is_routine = false;
    // Made for the one member function it calls (see ClassBuilder::op): a plain function pointer
    // call, no std::function on the hot path of delayed calls.
    using Thunk = void (*)(const OpInfo& self, GameComponent& c, const Arg& a);
    Thunk thunk = nullptr;

    // Calls with `arg` when its kind matches; an operation without an argument ignores any.
    void invoke(GameComponent& c, const Arg& a) const { thunk(*this, c, a); }
    bool accepts(const Arg& a) const { return arg == ArgKind::None || a.kind == arg; }
};

// Which per-frame hooks a class overrides, so the frame walks only visit components that do work.
enum HookBits : unsigned {
    kHookPhysics = 1u << 0,
    kHookUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookGui = 1u << 3,
};

struct ClassInfo {
    std::string name;
    unsigned hooks = kHookPhysics | kHookUpdate | kHookLateUpdate | kHookGui;
    NameId id;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<GameComponent>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    // Sorted by id for lookup without strings.
    std::vector<std::pair<NameId, std::size_t>> op_index;

    const OpInfo* find_op(NameId id) const;
    const OpInfo* find_op(std::string_view name) const;
    const FieldInfo* find_field(std::string_view name) const;
};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {
    using element = E;
};

// How a field's element type E stands in FieldValue: component pointers as GameComponent*.
template <class E>
using Stored =
    std::conditional_t<std::is_pointer_v<E> && !std::is_same_v<E, SceneObject*>, GameComponent*, E>;

template <class S, class... A>
constexpr std::size_t index_in(const std::variant<A...>*) {
    constexpr bool same[] = {std::is_same_v<S, A>...};
    for (std::size_t i = 0; i < sizeof...(A); ++i)
        if (same[i]) return i;
    return sizeof...(A);
}

template <class E>
constexpr ValueKind kind_of() {
    if constexpr (std::is_pointer_v<E> && !std::is_same_v<E, SceneObject*>)
        static_assert(std::is_base_of_v<GameComponent, std::remove_pointer_t<E>>,
                      "pointer fields must point to a SceneObject or a component");
    constexpr std::size_t index = index_in<Stored<E>>(static_cast<const FieldValue*>(nullptr));
    static_assert(index < std::variant_size_v<FieldValue>,
                  "fields are bool, int, float, string, Vec2, Vec3, Color, Quat or references");
    return static_cast<ValueKind>(index);
}

template <class E>
void fill_component_check(FieldInfo& f) {
    if constexpr (std::is_pointer_v<E> && !std::is_same_v<E, SceneObject*>) {
        using Target = std::remove_pointer_t<E>;
        if constexpr (std::is_same_v<Target, GameComponent>) {
            f.accepts = [](const GameComponent&) { return true; };
        } else {
            f.accepts = [](const GameComponent& c) { return dynamic_cast<const Target*>(&c) != nullptr; };
        }
        f.component_type_name = typeid(Target).name();
    }
}

// The kind, the element access and the component check of a field whose elements are E.
template <class E>
void fill_element_type(FieldInfo& f) {
    using S = Stored<E>;
    f.kind = kind_of<E>();
    f.load = [](const void* element) {
        return FieldValue(std::in_place_type<S>, static_cast<S>(*static_cast<const E*>(element)));
    };
    f.store = [](void* element, const FieldValue& value) {
        *static_cast<E*>(element) = static_cast<E>(std::get<S>(value));
    };
    fill_component_check<E>(f);
}

}  // namespace detail

template <class T>
class ClassBuilder {
  public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // A member field: scalar, or a std::vector of a scalar kind.
    template <class M, class C>
    ClassBuilder& field(std::string_view name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::string(name);
        if constexpr (detail::IsVector<M>::value) {
            using E = typename detail::IsVector<M>::element;
            static_assert(!std::is_same_v<E, bool>, "use std::vector<int> for flag arrays");
            f.is_array = true;
            detail::fill_element_type<E>(f);
            f.address = [member](GameComponent* c) -> void* { return &(static_cast<T*>(c)->*member); };
            f.size = [member](GameComponent* c) { return (static_cast<T*>(c)->*member).size(); };
            f.resize = [member](GameComponent* c, std::size_t n) { (static_cast<T*>(c)->*member).resize(n); };
            f.element = [member](GameComponent* c, std::size_t i) -> void* {
                return &(static_cast<T*>(c)->*member)[i];
            };
        } else {
            detail::fill_element_type<M>(f);
            f.address = [member](GameComponent* c) -> void* { return &(static_cast<T*>(c)->*member); };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A class-wide value, shown and set through any instance (and by the scripted driver).
    template <class M>
    ClassBuilder& static_field(std::string_view name, M* variable) {
        FieldInfo f;
        f.name = std::string(name);
        f.is_static = true;
        if constexpr (detail::IsVector<M>::value) {
            using E = typename detail::IsVector<M>::element;
            f.is_array = true;
            detail::fill_element_type<E>(f);
            f.address = [variable](GameComponent*) -> void* { return variable; };
            f.size = [variable](GameComponent*) { return variable->size(); };
            f.resize = [variable](GameComponent*, std::size_t n) { variable->resize(n); };
            f.element = [variable](GameComponent*, std::size_t i) -> void* { return &(*variable)[i]; };
        } else {
            detail::fill_element_type<M>(f);
            f.address = [variable](GameComponent*) -> void* { return variable; };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // An operation taking nothing or one bool, int, float or string; it may return a Routine,
    // which then runs on the component: c.op<&Class::method>("name"). The member function is a
    // template argument, so each operation's thunk calls it directly (delayed calls and bindings
    // pay one indirect call, not two).
    template <auto Fn>
    ClassBuilder& op(std::string_view name) {
        return op_of<Fn>(name, Fn);
    }

  private:
    template <auto Fn, class R, class C>
    ClassBuilder& op_of(std::string_view name, R (C::*)()) {
        static_assert(std::is_base_of_v<C, T>);
        OpInfo& o = add_op(name, ArgKind::None, std::is_same_v<R, Routine>);
        o.thunk = [](const OpInfo&, GameComponent& c, const Arg&) { call_none<Fn, R>(c); };
        return *this;
    }
    template <auto Fn, class R, class C, class A>
    ClassBuilder& op_of(std::string_view name, R (C::*)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        using Plain = std::remove_cvref_t<A>;
        constexpr ArgKind kind = std::is_same_v<Plain, bool>    ? ArgKind::Bool
                                 : std::is_same_v<Plain, int>   ? ArgKind::Int
                                 : std::is_same_v<Plain, float> ? ArgKind::Float
                                                                : ArgKind::String;
        static_assert(kind != ArgKind::String || std::is_same_v<Plain, std::string> ||
                          std::is_same_v<Plain, std::string_view>,
                      "operations take nothing, bool, int, float or a string");
        OpInfo& o = add_op(name, kind, std::is_same_v<R, Routine>);
        o.thunk = [](const OpInfo&, GameComponent& c, const Arg& a) { call_with<Fn, R, kind, Plain>(c, a); };
        return *this;
    }

    template <auto Fn, class R>
    static void call_none(GameComponent& c) {
        finish<R>(c, [&] { return (static_cast<T&>(c).*Fn)(); });
    }
    template <auto Fn, class R, ArgKind kind, class Plain>
    static void call_with(GameComponent& c, const Arg& a) {
        finish<R>(c, [&] {
            if constexpr (kind == ArgKind::Bool) {
                return (static_cast<T&>(c).*Fn)(a.b);
            } else if constexpr (kind == ArgKind::Int) {
                return (static_cast<T&>(c).*Fn)(a.i);
            } else if constexpr (kind == ArgKind::Float) {
                return (static_cast<T&>(c).*Fn)(a.f);
            } else {
                return (static_cast<T&>(c).*Fn)(Plain(a.s));
            }
        });
    }

    template <class R, class F>
    static void finish(GameComponent& c, F&& f);

    OpInfo& add_op(std::string_view name, ArgKind arg, bool routine) {
        OpInfo o;
        o.name = std::string(name);
        o.id = NameId::intern(name);
        o.arg = arg;
        o.is_routine = routine;
        info_.ops.push_back(std::move(o));
        return info_.ops.back();
    }

    ClassInfo& info_;
};

// Every component class the process knows, by name and by type. Classes are added from one
// explicit list at start-up (and by tests for their fixtures).
class ClassRegistry {
  public:
    static ClassRegistry& global();

    template <class T>
    const ClassInfo& add(std::string_view name) {
        if (auto* existing = find(std::type_index(typeid(T)))) return *existing;
        auto info = std::make_unique<ClassInfo>();
        info->name = std::string(name);
        info->id = NameId::intern(name);
        info->type = std::type_index(typeid(T));
        info->create = [] { return std::unique_ptr<GameComponent>(new T()); };
        info->hooks = hooks_of<T>();
        ClassBuilder<T> builder(*info);
        T::describe(builder);
        return finish(std::move(info));
    }

    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(std::type_index type) const;
    template <class T>
    const ClassInfo* find() const {
        return find(std::type_index(typeid(T)));
    }
    std::vector<const ClassInfo*> all() const;

  private:
    // A class that does not override a hook inherits the base's, whose pointer type names the base.
    template <class T>
    static unsigned hooks_of() {
        unsigned bits = 0;
        if (!std::is_same_v<decltype(&T::physics_step), void (GameComponent::*)()>) bits |= kHookPhysics;
        if (!std::is_same_v<decltype(&T::update), void (GameComponent::*)()>) bits |= kHookUpdate;
        if (!std::is_same_v<decltype(&T::late_update), void (GameComponent::*)()>) bits |= kHookLateUpdate;
        if (!std::is_same_v<decltype(&T::on_gui), void (GameComponent::*)()>) bits |= kHookGui;
        return bits;
    }

    const ClassInfo& finish(std::unique_ptr<ClassInfo> info);

    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::unordered_map<std::string, const ClassInfo*> by_name_;
    std::unordered_map<std::type_index, const ClassInfo*> by_type_;
};

}  // namespace td

#include "engine/core/routine.h"

namespace td {
void start_routine_on(GameComponent& c, Routine r);

template <class T>
template <class R, class F>
void ClassBuilder<T>::finish(GameComponent& c, F&& f) {
    if constexpr (std::is_same_v<R, Routine>) {
        start_routine_on(c, f());
    } else {
        f();
    }
}
}  // namespace td
