// The ambient components' cheap per-frame paths against the plain computation they stand for: a
// twin object without components is stepped by hand through the ordinary transform calls, and after
// many frames both must agree (bit for bit where the cheap path does the same arithmetic).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/ambient/FloatScript.h"
#include "game/ambient/RotateProperller.h"
#include "game/ambient/Rotate_propeller_new.h"
#include "game/ambient/Translate.h"
#include "tests/game/ambient/ambient_fixture.h"

namespace game::test {
namespace {

class FastPaths : public FlightTest {
  protected:
    // An object and its component-free twin, side by side under the same parent and pose.
    struct Pair {
        td::SceneObject* subject;
        td::SceneObject* twin;
    };
    Pair pair(td::SceneObject* parent, td::Vec3 at, td::Vec3 euler) {
        td::SceneObject& a = make("Subject", at, parent);
        td::SceneObject& b = make("Twin", at, parent);
        a.transform().set_euler_angles(euler);
        b.transform().set_euler_angles(euler);
        return {&a, &b};
    }
    td::SceneObject& parent_turned_and_scaled() {
        td::SceneObject& p = make("Field", {3.0f, -2.0f, 7.0f});
        p.transform().set_euler_angles({12.0f, 40.0f, -7.0f});
        p.transform().set_local_scale({2.0f, 0.5f, 1.5f});
        return p;
    }
};

::testing::AssertionResult same_bits(const td::Transform& a, const td::Transform& b) {
    if (a.local_rotation() == b.local_rotation() && a.local_position() == b.local_position())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "local rotation " << a.local_rotation() << " vs " << b.local_rotation() << ", position "
           << near_vec(a.local_position(), b.local_position(), 0.0f).message();
}

// Component-wise up to the quaternion's sign.
::testing::AssertionResult near_rotation(const td::Quat& a, const td::Quat& b, float eps = 2e-5f) {
    if (td::approx_equal(a, b, eps)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " vs " << b;
}

// ---- Turners: the kept quaternion is exactly what rotate() composes.

struct TurnerCase {
    const char* name;
    std::function<void(td::SceneObject&)> attach;
    std::function<void(td::Transform&)> plain;     // one frame by hand
    std::function<void(td::SceneObject&)> change;  // a new step mid-run
    std::function<void(td::Transform&)> plain_after;
};

class TurnerBits : public FastPaths, public ::testing::WithParamInterface<TurnerCase> {};

TEST_P(TurnerBits, ManyFramesGiveTheSameBitsAsRotate) {
    const TurnerCase& tc = GetParam();
    td::SceneObject& field = parent_turned_and_scaled();
    const Pair p = pair(&field, {1.0f, 2.0f, 3.0f}, {20.0f, 200.0f, 33.0f});
    tc.attach(*p.subject);
    for (int i = 0; i < 300; ++i) {
        if (i == 150) tc.change(*p.subject);
        frame();
        (i < 150 ? tc.plain : tc.plain_after)(p.twin->transform());
        ASSERT_TRUE(same_bits(p.subject->transform(), p.twin->transform())) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TurnerBits,
    ::testing::Values(
        TurnerCase{"RotateProperller",
                   [](td::SceneObject& o) { o.add_component<RotateProperller>().speed = 17.3f; },
                   [](td::Transform& t) {
                       t.rotate({0.0f, 0.0f, 17.3f}, td::Space::Self);
                   },
                   [](td::SceneObject& o) { o.get_component<RotateProperller>()->speed = -4.0f; },
                   [](td::Transform& t) {
                       t.rotate({0.0f, 0.0f, -4.0f}, td::Space::Self);
                   }},
        TurnerCase{"Rotate_propeller_new_axis_change",
                   [](td::SceneObject& o) {
                       auto& r = o.add_component<Rotate_propeller_new>();
                       r.speed_Rot = 24.0f;
                       r.y = true;
                   },
                   [](td::Transform& t) {
                       t.rotate({0.0f, 24.0f, 0.0f}, td::Space::Self);
                   },
                   [](td::SceneObject& o) { o.get_component<Rotate_propeller_new>()->x = true; },
                   [](td::Transform& t) {
                       t.rotate({24.0f, 0.0f, 0.0f}, td::Space::Self);
                   }},
        TurnerCase{"Translate_turn_and_move",
                   [](td::SceneObject& o) {
                       auto& tr = o.add_component<Translate>();
                       tr.RotationSpeedY = 1.5f;
                       tr.RotationSpeedZ = 0.25f;
                       tr.TranslationSpeedZ = 0.4f;
                   },
                   [](td::Transform& t) {
                       t.rotate({0.0f, 1.5f, 0.25f}, td::Space::Self);
                       t.translate({0.0f, 0.0f, 0.4f}, td::Space::Self);
                   },
                   [](td::SceneObject& o) { o.get_component<Translate>()->RotationSpeedX = 3.0f; },
                   [](td::Transform& t) {
                       t.rotate({3.0f, 1.5f, 0.25f}, td::Space::Self);
                       t.translate({0.0f, 0.0f, 0.4f}, td::Space::Self);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FastPaths, TranslateWithoutAMoveKeepsItsPositionUnderATurnedParent) {
    td::SceneObject& field = parent_turned_and_scaled();
    td::SceneObject& rotor = make("Rotor", {0.3f, 20.4f, 1.6f}, &field);
    const td::Vec3 local = rotor.transform().local_position();
    rotor.add_component<Translate>().RotationSpeedZ = 1.2f;
    frames(500);
    EXPECT_EQ(rotor.transform().local_position(), local);
    EXPECT_TRUE(same_rotation(rotor.transform().local_rotation(), about(600.0f, {0, 0, 1})));
}

// ---- FloatScript: local values and kept angles against world position and Euler read-back.

class Bobbing : public FastPaths {
  protected:
    FloatScript& bob(td::SceneObject& o) {
        auto& f = o.add_component<FloatScript>();
        f.frequMin = 9.0f;
        f.frequMax = 11.0f;
        f.height = 0.05f;
        return f;
    }
    // One frame as written plainly: world height and Euler angles, read back and written.
    void plain(const FloatScript& f, td::Transform& t) {
        const float c = static_cast<float>(std::cos(engine->time().time * f.randomInterval));
        td::Vec3 p = t.position();
        p.y += c * f.height;
        t.set_position(p);
        td::Vec3 e = t.euler_angles();
        e.x += FloatScript::kPitchPerHeight * c;
        t.set_euler_angles(e);
    }
};

// Where the parent neither turns nor scales, the height takes exactly the plain path.
TEST_F(Bobbing, UnderAnUnturnedParentHeightIsBitForBitAndPoseWithinRounding) {
    td::SceneObject& field = make("Field");
    for (td::SceneObject* parent : {static_cast<td::SceneObject*>(nullptr), &field}) {
        const Pair p = pair(parent, {-430.0f, 0.5f, 160.0f}, {0.0f, 70.0f, 0.0f});
        FloatScript& f = bob(*p.subject);
        for (int i = 0; i < 2000; ++i) {
            frame();
            plain(f, p.twin->transform());
            ASSERT_EQ(p.subject->transform().position(), p.twin->transform().position()) << i;
            ASSERT_TRUE(near_rotation(p.subject->transform().rotation(), p.twin->transform().rotation()))
                << i;
            ASSERT_EQ(dot(p.subject->transform().rotation(), p.twin->transform().rotation()) > 0.0f, true)
                << "the quaternion's sign follows the plain path's wrapping, frame " << i;
        }
    }
}

TEST_F(Bobbing, UnderATurnedScaledParentMatchesWithinRounding) {
    td::SceneObject& field = parent_turned_and_scaled();
    const Pair p = pair(&field, {5.0f, 1.0f, -2.0f}, {0.0f, 110.0f, 5.0f});
    FloatScript& f = bob(*p.subject);
    for (int i = 0; i < 2000; ++i) {
        frame();
        plain(f, p.twin->transform());
        ASSERT_TRUE(near_vec(p.subject->transform().position(), p.twin->transform().position(), 1e-4f)) << i;
        ASSERT_TRUE(near_rotation(p.subject->transform().rotation(), p.twin->transform().rotation())) << i;
    }
}

// Turns from elsewhere (of the object or its parent) are picked up by reading the angles back.
TEST_F(Bobbing, ATurnFromElsewhereIsReadBack) {
    td::SceneObject& field = make("Field");
    const Pair p = pair(&field, {0.0f, 0.5f, 0.0f}, {0.0f, 30.0f, 0.0f});
    FloatScript& f = bob(*p.subject);
    for (int i = 0; i < 600; ++i) {
        if (i == 200)
            for (td::SceneObject* o : {p.subject, p.twin})
                o->transform().rotate({0.0f, 45.0f, 10.0f}, td::Space::Self);
        if (i == 400) field.transform().set_euler_angles({0.0f, -60.0f, 0.0f});
        frame();
        plain(f, p.twin->transform());
        ASSERT_TRUE(near_vec(p.subject->transform().position(), p.twin->transform().position(), 1e-4f)) << i;
        ASSERT_TRUE(near_rotation(p.subject->transform().rotation(), p.twin->transform().rotation())) << i;
    }
}

// Close to the vertical the read-back trades yaw and roll by half a turn; there the angles are read
// back every frame, so the result is the plain one exactly.
TEST_F(Bobbing, NearTheVerticalEveryFrameIsThePlainOne) {
    // Fast enough that the pitch sways by about a degree, across the vertical and back.
    const Pair p = pair(nullptr, {0.0f, 0.5f, 0.0f}, {89.5f, 30.0f, 0.0f});
    FloatScript& f = bob(*p.subject);
    f.frequMin = f.frequMax = 100.0f;
    for (int i = 0; i < 300; ++i) {
        frame();
        plain(f, p.twin->transform());
        ASSERT_TRUE(same_bits(p.subject->transform(), p.twin->transform())) << "frame " << i;
    }
}

}  // namespace
}  // namespace game::test
