// Reflected field values in their JSON form: writing a value from a scene file or a script into a
// component's field, reading a field back in the same form, and comparing it with an expected value.
// Everything goes through FieldInfo, so any registered class works without being known here.
#pragma once

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/core/reflection.h"

namespace td {

class World;

// A value that does not fit its field. The message says what was wrong; callers add where.
class FieldValueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Finds the object a reference path names, or null.
using ObjectLookup = std::function<SceneObject*(std::string_view path)>;

// The forms, by kind: bool; int (a JSON integer only); float (any number); string; Vec2 [x, y];
// Vec3 [x, y, z]; Color [r, g, b] or [r, g, b, a]; Quat as Euler degrees [x, y, z]; an object
// reference as a path or null; a component reference as "path" (the first component on that
// object that fits the field) or "path:ClassName", or null; arrays as JSON arrays of those.

// Checks the shape of `value` for `field` without writing or looking anything up.
void check_field_value(const FieldInfo& field, const nlohmann::json& value);

// Writes `value` into `field` of `component` (which may be null for a static field). References are
// looked up through `lookup`. On a throw nothing has been written.
void write_field_value(const FieldInfo& field, GameComponent* component, const nlohmann::json& value,
                       const ObjectLookup& lookup);

// The objects and components alive in a world at one moment, so that a reference field still
// pointing at something destroyed is shown as such instead of being followed.
class LiveSet {
  public:
    explicit LiveSet(const World& world);
    bool has(const SceneObject* o) const { return objects_.count(o) != 0; }
    bool has(const GameComponent* c) const { return components_.count(c) != 0; }

  private:
    std::unordered_set<const SceneObject*> objects_;
    std::unordered_set<const GameComponent*> components_;
};

// One element in the form above, as read_field_value gives it.
nlohmann::json format_value(const FieldValue& value, const LiveSet* live = nullptr);

// The current value in the form above: references as paths ("path:ClassName" for components) or
// null, rotations as Euler degrees rounded to 1e-3, floats as their shortest decimal text. With
// `live`, a reference to something no longer alive reads "<destroyed>".
nlohmann::json read_field_value(const FieldInfo& field, GameComponent* component,
                                const LiveSet* live = nullptr);

// Whether the field holds `expected` (written in the form above). Numbers compare within
// `tolerance`, rotations as rotations, references by the object or component they name (a path
// that names nothing matches nothing). Throws FieldValueError when `expected` cannot fit the field.
bool field_value_equals(const FieldInfo& field, GameComponent* component, const nlohmann::json& expected,
                        const ObjectLookup& lookup, float tolerance = 1e-4f);

// Takes a copy of the field's raw value now and returns what puts it back (a failed build undoes
// the static fields it set this way).
std::function<void()> snapshot_field(const FieldInfo& field, GameComponent* component);

// One line of text for a value from read_field_value: "text", 3, 0.5, [1.0, 2.0], null.
std::string value_text(const nlohmann::json& value);

// The registered name of the class a component field holds (for messages).
std::string component_field_type_name(const FieldInfo& field);

// The path a component reference is written as: "Canvas/Pause:Button".
std::string component_reference_text(const GameComponent& component);

}  // namespace td
