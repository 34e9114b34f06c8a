// plane_activator: which aircraft a mission shows, the hold button, and the gear and camera
// buttons forwarded to the chosen aircraft.
#include <array>
#include <optional>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/mission/plane_activator.h"
#include "tests/game/mission/objectives_fixture.h"

namespace game::test {
namespace {

// Receives the two messages the activator forwards.
class GearAndCameraProbe : public td::GameComponent {
  public:
    // Counted per instance, so a test can tell which aircraft a message reached.
    int gear_calls = 0;
    int camera_calls = 0;

    template <class T>
    static void describe(td::ClassBuilder<T>& c) {
        // Registered as named ops so that messages sent by name can find them in a class the
        // activator does not know. The template keyword is needed because the type of c depends on
        // T.
        c.template op<&GearAndCameraProbe::landingDownGear>("landingDownGear");
        c.template op<&GearAndCameraProbe::switchCamera>("switchCamera");
    }
    void landingDownGear() { ++gear_calls; }
    void switchCamera() { ++camera_calls; }
};

class ObjectivesActivatorTest : public ObjectivesTest {
  protected:
    void SetUp() override {
        ObjectivesTest::SetUp();
        // The lists are emptied here because a test may call SetUp() again for each row; otherwise
        // build() would append to pointers from the previous row's world.
        aircraft.clear();
        probes.clear();
        td::ClassRegistry::global().add<GearAndCameraProbe>("ObjectivesGearAndCameraProbe");
    }

    // A scene with `aircraft` entries (a missing one left null), the canvas object, the timer label
    // (shown, with its own text) and the environment (hidden), built so that on_load sees the fields.
    plane_activator& build(bool timed, const std::vector<bool>& present) {
        world().begin_build();
        auto& root = object("Level");
        for (std::size_t i = 0; i < present.size(); ++i) {
            if (!present[i]) {
                // A null entry keeps its place, so plane_number still indexes the aircraft after
                // it.
                aircraft.push_back(nullptr);
                continue;
            }
            auto& a = object("Aircraft" + std::to_string(i), &root);
            auto& body = object("Body", &a);
            // The probe sits on a child, so a message has to travel below the aircraft's own
            // object to be counted. Missing aircraft add no probe: with entry 2 absent, aircraft 3
            // has probes[2].
            probes.push_back(&body.add_component<GearAndCameraProbe>());
            aircraft.push_back(&a);
        }
        // Starts hidden, as the environment does, so that finding it shown proves the activator
        // did it.
        conves = &object("Conves", &root, false);
        score = &object("Score", &root);
        label = &score->add_component<td::Text>();
        label->set_text("scene text");
        environment = &object("Environment", &root, false);
        auto& holder = object("Activator", &root);
        auto& a = holder.add_component<plane_activator>();
        a.isTime_Based = timed;
        a.players = aircraft;
        a.conves = conves;
        a.Score = score;
        a.environment_Enable = environment;
        world().end_build();
        return a;
    }

    // These pointers refer to objects of the world last built and own nothing.
    std::vector<td::SceneObject*> aircraft;
    std::vector<GearAndCameraProbe*> probes;
    td::SceneObject* conves = nullptr;
    td::SceneObject* score = nullptr;
    td::Text* label = nullptr;
    td::SceneObject* environment = nullptr;
};

struct ActivationCase {
    const char* name;
    int plane_number;
    bool timed;
    std::optional<int> shown;  // the aircraft shown, if any
};

TEST_F(ObjectivesActivatorTest, ShowsOnlyTheChosenAircraftWithItsCanvasAndTimerLabel) {
    const ActivationCase cases[] = {
        {"first aircraft, untimed", 0, false, 0},
        {"middle aircraft, timed", 1, true, 1},
        {"last aircraft, timed", 3, true, 3},
        {"last aircraft, untimed", 3, false, 3},
        {"number without an entry", 5, true, std::nullopt},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The test framework has already called SetUp() once and calls TearDown() again after the
        // loop, so both must bear repetition. Each row needs its own world and shared state.
        SetUp();
        // Set before build(), because the activator chooses the aircraft while the scene loads;
        // the checks below run before any frame.
        shared().store.plane_number = tc.plane_number;
        shared().plane_activator.is_missionTimeOver = true;  // left over from the last mission
        // Entry 2 is missing, so the rows for aircraft 3 also prove that a null entry is skipped.
        // Number 5 lies beyond the four entries and must show neither an aircraft nor the canvas.
        auto& a = build(tc.timed, {true, true, false, true});

        EXPECT_EQ(plane_activator::instance, &a);
        EXPECT_FALSE(plane_activator::is_missionTimeOver);
        EXPECT_FALSE(a.buttonHold);
        EXPECT_TRUE(environment->active_self());
        for (std::size_t i = 0; i < aircraft.size(); ++i) {
            if (!aircraft[i]) continue;
            // With no aircraft expected, the right side is false for each entry, so all of them
            // must be hidden.
            EXPECT_EQ(aircraft[i]->active_self(), tc.shown && static_cast<std::size_t>(*tc.shown) == i)
                << "aircraft " << i;
        }
        EXPECT_EQ(conves->active_self(), tc.shown.has_value());

        if (tc.timed) {
            EXPECT_EQ(a.score_Text, label);
            EXPECT_EQ(label->font_size, plane_activator::kTimerFontSize);
            // Only the prefix is there, as no frame has run yet to add a time.
            EXPECT_EQ(label->text, "Time Left : ");
            // For a timed mission without an aircraft, the label's visibility is left open.
            if (tc.shown) {
                EXPECT_TRUE(score->active_self());
            }
        } else {
            EXPECT_FALSE(score->active_self());
            EXPECT_EQ(label->text, "scene text");
            EXPECT_EQ(a.score_Text, nullptr);
        }
        // An untimed mission never touches the label afterwards.
        frames(3);
        if (!tc.timed) {
            EXPECT_EQ(label->text, "scene text");
        }
        TearDown();
    }
}

TEST_F(ObjectivesActivatorTest, GearAndCameraButtonsReachOnlyTheChosenAircraft) {
    shared().store.plane_number = 1;
    auto& a = build(false, {true, true});
    a.landing_DownGear();
    a.landing_DownGear();
    a.switch_camera();
    EXPECT_EQ(probes[0]->gear_calls, 0);
    EXPECT_EQ(probes[0]->camera_calls, 0);
    EXPECT_EQ(probes[1]->gear_calls, 2);
    EXPECT_EQ(probes[1]->camera_calls, 1);

    // A number without an aircraft sends nothing anywhere.
    shared().store.plane_number = 4;
    a.landing_DownGear();
    a.switch_camera();
    EXPECT_EQ(probes[1]->gear_calls, 2);
    EXPECT_EQ(probes[1]->camera_calls, 1);
}

TEST_F(ObjectivesActivatorTest, HoldButtonBindingsSetAndClearTheHoldState) {
    auto& a = build(false, {true});
    // The button joins a world that is already live. Its bindings name the target by object path,
    // class and op, so the path must match the "Activator" object that build() places under
    // "Level".
    world().begin_build();
    auto& hold = object("Hold").add_component<td::Button>();
    hold.add_binding(td::ButtonEvent::PointerDown, "Level/Activator", "plane_activator", "pressed");
    hold.add_binding(td::ButtonEvent::PointerUp, "Level/Activator", "plane_activator", "notpressed");
    world().end_build();

    ASSERT_TRUE(hold.pointer_down());
    EXPECT_TRUE(a.buttonHold);
    EXPECT_TRUE(plane_activator::instance->buttonHold);
    ASSERT_TRUE(hold.pointer_up());
    EXPECT_FALSE(a.buttonHold);
}

}  // namespace
}  // namespace game::test
