// AnimationPlayer clocks and events: clips run with game time and stop at either end, restart from
// the far end when played at the end they head for, play exclusively, and fire each event once per
// crossing in either direction.
#include <gtest/gtest.h>

#include "engine/anim/animation_player.h"
#include "engine/core/reflection.h"
#include "tests/engine/ui/receiver.h"
#include "tests/support/alloc_counter.h"

namespace td::test {
namespace {

using Calls = std::vector<std::string>;
constexpr float kDt = 1.0f / 60;

// The receiver and the player sit on one object because an event looks for its operation among the
// components of the player's own object. Automatic play is off, so a clip runs only when a test
// plays it and the first frame adds nothing of its own.
class AnimationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        register_ui_test_classes();
        object = &engine.world().create_object("Panel");
        receiver = &object->add_component<UiReceiver>();
        player = &object->add_component<AnimationPlayer>();
        player->play_automatically = false;
    }
    Engine engine;
    SceneObject* object = nullptr;
    UiReceiver* receiver = nullptr;
    AnimationPlayer* player = nullptr;
};

// Times are in seconds of a clip 1 second long. The expected time is start_time + speed *
// time_scale * frames / 60, held within 0 and 1: half speed for 130 frames gives 1.083, which
// stops at 1.
struct ClockCase {
    const char* what;
    float speed;
    float start_time;
    float time_scale;
    int frames;
    float expected_time;
    // False only where the clock reached the end it was heading for. A clip held still by speed 0
    // or time scale 0 still counts as playing.
    bool still_playing;
};

TEST_F(AnimationTest, ClipClocksFollowSpeedTimeScaleAndStopAtTheEnds) {
    const ClockCase cases[] = {
        {"forward, part way", 1, 0, 1, 30, 0.5f, true},
        {"forward stops at the length", 1, 0, 1, 90, 1.0f, false},
        {"half speed", 0.5f, 0, 1, 60, 0.5f, true},
        {"half speed to the end", 0.5f, 0, 1, 130, 1.0f, false},
        {"backwards from the end", -1, 1, 1, 30, 0.5f, true},
        {"backwards stops at 0", -1, 1, 1, 90, 0.0f, false},
        {"time scale 0 stands still", 1, 0.25f, 0, 60, 0.25f, true},
        {"half time scale", 1, 0, 0.5f, 60, 0.5f, true},
        {"speed 0 stands still", 0, 0.75f, 1, 60, 0.75f, true},
    };
    const int clip = player->add_clip("slide_in", 1.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One clip serves all the cases, so a case that left it running must be ended before the
        // next sets its clock.
        player->stop_all();
        engine.time().time_scale = c.time_scale;
        // The speed has to be in place before play, which reads the direction from it. At time 1
        // with speed 1 play would start over from 0, while with speed -1 it keeps 1 and runs down.
        player->set_speed(clip, c.speed);
        player->set_time(clip, c.start_time);
        ASSERT_TRUE(player->play(clip));
        engine.run_frames(c.frames, kDt);
        EXPECT_NEAR(player->time(clip), c.expected_time, 1e-4f);
        EXPECT_EQ(player->is_playing(clip), c.still_playing);
        EXPECT_EQ(player->is_playing(), c.still_playing);
    }
}

TEST_F(AnimationTest, PlayingAtTheEndItHeadsForStartsOverFromTheOtherEnd) {
    player->add_clip("a", 2.0f);
    player->play("a");
    // 150 frames are 2.5 seconds, half a second more than the clip needs.
    engine.run_frames(150, kDt);
    ASSERT_FALSE(player->is_playing("a"));
    EXPECT_FLOAT_EQ(player->time("a"), 2.0f);
    player->play("a");
    // The jump back happens inside play itself, before any frame runs.
    EXPECT_FLOAT_EQ(player->time("a"), 0.0f);
    EXPECT_TRUE(player->is_playing("a"));

    // Backwards from its end: speed -1, time = length, play.
    player->set_speed("a", -1);
    player->set_time("a", player->length("a"));
    player->play("a");
    engine.run_frames(150, kDt);
    EXPECT_FLOAT_EQ(player->time("a"), 0.0f);
    EXPECT_FALSE(player->is_playing("a"));
    player->play("a");  // at 0 heading down: from the length again
    EXPECT_FLOAT_EQ(player->time("a"), 2.0f);

    player->set_time("a", 5.0f);  // clamped
    EXPECT_FLOAT_EQ(player->time("a"), 2.0f);
}

TEST_F(AnimationTest, PlayLeavesOthersAndPlayExclusiveStopsAndRewindsThem) {
    const int a = player->add_clip("a", 1.0f);
    const int b = player->add_clip("b", 1.0f);
    const int c = player->add_clip("c", 1.0f);
    player->play(a);
    engine.run_frames(15, kDt);
    player->play(b);
    // By now a has run 30 frames and b 15, so a stands at 0.5: starting b neither stopped nor
    // rewound it.
    engine.run_frames(15, kDt);
    EXPECT_TRUE(player->is_playing(a));
    EXPECT_TRUE(player->is_playing(b));
    EXPECT_NEAR(player->time(a), 0.5f, 1e-4f);

    player->play_exclusive("c");
    EXPECT_FALSE(player->is_playing(a));
    EXPECT_FALSE(player->is_playing(b));
    EXPECT_TRUE(player->is_playing(c));
    EXPECT_EQ(player->time(a), 0.0f);
    EXPECT_EQ(player->time(b), 0.0f);

    // A plain play again, so a and c run side by side and the exclusive play below has two clips
    // to stop.
    player->play(a);
    engine.run_frames(6, kDt);
    player->play("b", true);  // the same as play_exclusive
    EXPECT_FALSE(player->is_playing(a));
    EXPECT_FALSE(player->is_playing(c));
    EXPECT_TRUE(player->is_playing(b));

    player->stop("b");
    // With b stopped nothing is left, which also shows that no other clip was still running
    // unnoticed.
    EXPECT_FALSE(player->is_playing());
}

TEST_F(AnimationTest, NamesResolveToIndicesAndUnknownNamesDoNothing) {
    player->add_clip("open", 0.5f, 2.0f);
    player->add_clip("close", 0.25f);
    // Indices follow the order of adding: open is 0, close is 1.
    EXPECT_EQ(player->clip_index("close"), 1);
    EXPECT_EQ(player->clip_index("nope"), -1);
    EXPECT_TRUE(player->has_clip("open"));
    EXPECT_FALSE(player->has_clip("nope"));
    EXPECT_FLOAT_EQ(player->length("open"), 0.5f);
    EXPECT_FLOAT_EQ(player->speed("open"), 2.0f);
    EXPECT_FALSE(player->play("nope"));
    // An index past the two clips is refused like an unknown name, with false and no exception.
    EXPECT_FALSE(player->play(7));
    player->stop("nope");
    player->set_speed("nope", 3);
    EXPECT_FALSE(player->is_playing("nope"));
    // A name can be added only once, since names are how clips are found.
    EXPECT_THROW(player->add_clip("open", 1.0f), std::invalid_argument);

    // Operations by name, as buttons and scripts reach them.
    const OpInfo* play = player->class_info().find_op("play_exclusive");
    ASSERT_NE(play, nullptr);
    play->invoke(*player, Arg::of(std::string_view("close")));
    EXPECT_TRUE(player->is_playing("close"));
}

TEST_F(AnimationTest, EventsFireOnceEachCrossingInBothDirections) {
    player->add_clip("slide", 1.0f);
    // An event at 0 belongs to a run that starts there, so it fires although the clock never
    // crosses it from below.
    player->add_event("slide", 0.0f, "hit");
    player->add_event("slide", 0.5f, "take_int", "int:5");
    player->add_event("slide", 1.0f, "take_string", "string:end");
    // Quarter-second frames land exactly on the event times, which must not fire twice.
    player->play("slide");
    engine.run_frames(6, 0.25f);
    EXPECT_EQ(receiver->calls, (Calls{"hit", "int:5", "string:end"}));

    // Reversing the finished clip: back through 0.5 and 0, without repeating the end.
    receiver->calls.clear();
    // The clock is left where the finished run put it, at 1, whose event has already fired. Only a
    // new set_time makes the event at the starting point due again.
    player->set_speed("slide", -1);
    player->play("slide");
    engine.run_frames(6, 0.25f);
    EXPECT_EQ(receiver->calls, (Calls{"int:5", "hit"}));

    // Set to the end and played backwards: the end's event belongs to this run.
    receiver->calls.clear();
    player->set_time("slide", 1.0f);
    player->play("slide");
    // Steps of 7/60 second miss the middle event's time: the fourth ends at 0.533 and the fifth at
    // 0.417, so the event must be found between two frames.
    engine.run_frames(12, kDt * 7);
    EXPECT_EQ(receiver->calls, (Calls{"string:end", "int:5", "hit"}));

    // Standing still fires nothing.
    receiver->calls.clear();
    player->set_speed("slide", 1);
    player->set_time("slide", 0.5f);
    player->play("slide");
    engine.time().time_scale = 0;
    engine.run_frames(10, kDt);
    EXPECT_TRUE(receiver->calls.empty());
    engine.time().time_scale = 1;
    // The event at the starting point was held back, not lost, while time stood still. 40 frames
    // carry the clock from 0.5 past the end.
    engine.run_frames(40, kDt);
    EXPECT_EQ(receiver->calls, (Calls{"int:5", "string:end"}));
}

TEST_F(AnimationTest, SceneDataBuildsClipsAndEventsThatReachEveryComponentWithTheOperation) {
    World& w = engine.world();
    w.begin_build();
    auto& o = w.create_object("Menu");
    // One receiver is added before the player and one after it, so the event must reach both
    // whatever their order on the object.
    auto& first = o.add_component<UiReceiver>();
    auto& p = o.add_component<AnimationPlayer>();
    auto& second = o.add_component<UiReceiver>();
    p.clip_names = {"intro", "outro"};
    p.clip_lengths = {0.5f, 0.25f};
    // The list may be shorter than the names: outro has no entry and gets speed 1.
    p.clip_speeds = {2.0f};
    p.clip_event_clips = {"intro", "intro"};
    p.clip_event_times = {0.2f, 0.1f};
    p.clip_event_ops = {"take_float", "hit"};
    // Arguments pair with events by position, so this one goes to take_float and hit gets none.
    p.clip_event_args = {"float:1.5"};
    w.end_build();

    engine.frame(kDt);  // start: the first clip plays automatically
    EXPECT_TRUE(p.is_playing("intro"));
    EXPECT_FLOAT_EQ(p.speed("intro"), 2.0f);
    EXPECT_FLOAT_EQ(p.speed("outro"), 1.0f);
    // At speed 2 the half-second clip is over after 15 frames, and outro does not follow by
    // itself.
    engine.run_frames(30, kDt);
    EXPECT_FALSE(p.is_playing());
    EXPECT_EQ(first.calls, (Calls{"hit", "float:1.500000"}));  // in clock order, not list order
    EXPECT_EQ(second.calls, first.calls);
}

struct BadClips {
    const char* what;
    std::function<void(AnimationPlayer&)> setup;
    // A part of the SceneError message that must appear in it; the rest of the text is left open.
    const char* expected;
};

TEST_F(AnimationTest, BadClipDataIsReportedWhenTheClipsAreSetUp) {
    const BadClips cases[] = {
        {"lengths",
         [](AnimationPlayer& p) {
             p.clip_names = {"a", "b"}, p.clip_lengths = {1};
         },
         "2 clip names but 1 clip lengths"},
        {"event clip",
         [](AnimationPlayer& p) {
             p.clip_names = {"a"}, p.clip_lengths = {1};
             p.clip_event_clips = {"b"}, p.clip_event_times = {0}, p.clip_event_ops = {"hit"};
         },
         "event 0 names clip 'b', which does not exist"},
        {"no receiver",
         [](AnimationPlayer& p) {
             p.clip_names = {"a"}, p.clip_lengths = {1};
             p.clip_event_clips = {"a"}, p.clip_event_times = {0.5f}, p.clip_event_ops = {"explode"};
         },
         "Panel: AnimationPlayer event 0 of clip 'a': no component on 'Panel' has an operation 'explode'"},
        {"time outside",
         [](AnimationPlayer& p) {
             p.clip_names = {"a"}, p.clip_lengths = {1};
             p.clip_event_clips = {"a"}, p.clip_event_times = {1.5f}, p.clip_event_ops = {"hit"};
         },
         "lies outside the clip"},
        {"argument kind",
         [](AnimationPlayer& p) {
             p.clip_names = {"a"}, p.clip_lengths = {1};
             p.clip_event_clips = {"a"}, p.clip_event_times = {0.5f}, p.clip_event_ops = {"take_int"};
         },
         "UiReceiver.take_int takes an int, but the event gives no argument"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one player, so every list is emptied first; a leftover entry could raise
        // an earlier case's error instead.
        player->clip_names.clear();
        player->clip_lengths.clear();
        player->clip_event_clips.clear();
        player->clip_event_times.clear();
        player->clip_event_ops.clear();
        player->clip_event_args.clear();
        c.setup(*player);
        try {
            player->build_clips();
            ADD_FAILURE() << "no error";
        } catch (const SceneError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
    // A name none of the cases used, because a repeated one would throw std::invalid_argument.
    // add_event checks the operation at once, without waiting for build_clips.
    player->add_clip("ok", 1.0f);
    EXPECT_THROW(player->add_event("ok", 0.5f, "explode"), SceneError);
}

// Both clips have an event at 0.25, so the object is destroyed while the other clip's event is due
// in the same frame. The fixture's pointers must not be used after that, so the result is looked
// up by path in the world.
TEST_F(AnimationTest, AnEventThatDestroysThePlayerEndsTheFrameSafely) {
    player->add_clip("fade", 0.5f);
    player->add_clip("other", 0.5f);
    player->add_event("fade", 0.25f, "destroy_self");
    player->add_event("other", 0.25f, "hit");
    player->play("fade");
    player->play("other");
    engine.run_frames(30, kDt);
    EXPECT_EQ(engine.world().find_path("Panel"), nullptr);
}

TEST_F(AnimationTest, AdvancingClipsAndFiringEventsAllocatesNothing) {
    auto& o = engine.world().create_object("Quiet");
    // This receiver only counts its hits. UiReceiver keeps a list of strings, which would itself
    // allocate and spoil the measurement.
    auto& counted = o.add_component<OtherReceiver>();
    auto& p = o.add_component<AnimationPlayer>();
    p.add_clip("loop", 0.5f);
    p.add_event("loop", 0.25f, "hit");
    p.play("loop");
    // One frame runs before counting starts, so that first-frame work is not measured.
    engine.frame(kDt);
    AllocationCounter counter;
    for (int i = 0; i < 20; ++i) {
        p.play("loop");
        // 40 frames are 0.67 seconds, enough to finish the half-second clip, so each later play
        // starts over from 0 and every round gives exactly one hit.
        engine.run_frames(40, kDt);
    }
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counted.hits, 20);
}

}  // namespace
}  // namespace td::test
