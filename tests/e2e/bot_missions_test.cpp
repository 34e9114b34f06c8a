// The bot flies every mission of the shipped content through touches only: aircraft 0 completes
// all 21 with every checkpoint sprite and three stars, timed missions with time to spare, and a
// sample of the other store aircraft completes too. A field the bot cannot fly is told apart from
// a flight that failed, and a failure says why.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "game/core/shared_state.h"
#include "harness/bot.h"
#include "harness/runtime_setup.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kMissions = 21;
// The timer must be beaten by more than a photo finish.
constexpr double kTimeToSpare = 10.0;

class BotMissions : public ::testing::Test {
  protected:
    void SetUp() override { game::reset_shared_state(); }
    void TearDown() override { game::reset_shared_state(); }

    touchdown::Options options(const std::string& name, const fs::path& content) const {
        const fs::path data = dir_ / name;
        fs::create_directories(data);
        return touchdown::Options{
            .data_dir = data, .content_dir = content, .attach_store = true, .load_scene_list = true};
    }
    touchdown::Options options(const std::string& name) const {
        return options(name, touchdown::default_content_dir());
    }

    // A copy of the shipped content with one mission scene changed by `edit`.
    fs::path content_with(int mission, void (*edit)(json&)) const {
        const fs::path content = dir_ / ("content" + std::to_string(mission));
        fs::copy(touchdown::default_content_dir(), content, fs::copy_options::recursive);
        char name[32];
        std::snprintf(name, sizeof name, "mission%02d.json", mission);
        const fs::path file = content / "scenes" / name;
        json doc;
        {
            std::ifstream in(file);
            doc = json::parse(in);
        }
        edit(doc);
        std::ofstream(file) << doc.dump(1);
        return content;
    }

    // Flies `mission` with aircraft 0, expects it complete with every sprite and returns the trace.
    static std::string expect_complete(const touchdown::Options& o, int mission) {
        std::ostringstream trace;
        touchdown::FlyConfig config;
        config.trace = &trace;
        const auto r = touchdown::fly_mission(o, mission, 0, config);
        EXPECT_TRUE(r.complete) << r.reason << "\n" << trace.str();
        EXPECT_EQ(r.sprites, 4);
        return trace.str();
    }

    static bool is_timed(int mission) {
        char name[32];
        std::snprintf(name, sizeof name, "mission%02d.json", mission);
        std::ifstream in(touchdown::default_content_dir() / "scenes" / name);
        return json::parse(in).dump().find("\"isTime_Based\":true") != std::string::npos;
    }

    const td::test::TempDir dir_{"td-bot-missions"};
};

json& object_named(json& list, const std::string& name) {
    for (auto& o : list)
        if (o.value("name", "") == name || (!o.contains("name") && o.value("prefab", "") == name)) return o;
    throw std::runtime_error("no object " + name);
}

TEST_F(BotMissions, AircraftZeroCompletesEveryMissionWithAllSpritesAndThreeStars) {
    int timed = 0;
    for (int m = 1; m <= kMissions; ++m) {
        SCOPED_TRACE("mission " + std::to_string(m));
        const auto r = touchdown::fly_mission(options("m" + std::to_string(m)), m, 0);
        EXPECT_TRUE(r.complete) << r.reason;
        EXPECT_FALSE(r.cannot_fly);
        EXPECT_EQ(r.sprites, 4);
        EXPECT_EQ(r.stars, 3);
        EXPECT_EQ(r.coins, 10000);
        EXPECT_EQ(r.route_alerts, 0) << "a good flight stays out of the route zones";
        // The tank lasts a good flight; only the tutorial stops once to show the refuel.
        EXPECT_EQ(r.refuels, m == 1 ? 1 : 0);
        if (is_timed(m)) {
            ++timed;
            EXPECT_GT(r.time_left, kTimeToSpare);
        } else {
            EXPECT_EQ(r.time_left, -1.0);
        }
    }
    EXPECT_GE(timed, 3);
}

TEST_F(BotMissions, TheOtherStoreAircraftCompleteASampleOfMissions) {
    // Each of aircraft 1 to 4 on missions of every kind of landing, the seagull and a timed one.
    const struct {
        int mission;
        int aircraft;
    } flights[] = {{3, 1}, {7, 2}, {9, 3}, {10, 4}, {11, 1}, {12, 2}, {14, 3}, {21, 4}};
    for (const auto& f : flights) {
        SCOPED_TRACE("mission " + std::to_string(f.mission) + ", aircraft " + std::to_string(f.aircraft));
        const auto r =
            touchdown::fly_mission(options("s" + std::to_string(f.mission)), f.mission, f.aircraft);
        EXPECT_TRUE(r.complete) << r.reason;
        EXPECT_EQ(r.sprites, 4);
    }
}

// Two flights of one mission that must be the same flight: same outcome on the same frame, the same
// line a second on the way, the same place at the end, bit for bit.
void expect_same_flight(const touchdown::FlightResult& a, const std::string& a_trace,
                        const touchdown::FlightResult& b, const std::string& b_trace) {
    EXPECT_TRUE(a.complete) << a.reason;
    EXPECT_EQ(a.reason, b.reason);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.game_seconds, b.game_seconds);
    EXPECT_EQ(a.final_position.x, b.final_position.x);
    EXPECT_EQ(a.final_position.y, b.final_position.y);
    EXPECT_EQ(a.final_position.z, b.final_position.z);
    EXPECT_EQ(a.sprites, b.sprites);
    EXPECT_EQ(a.coins, b.coins);
    EXPECT_EQ(a.route_alerts, b.route_alerts);
    EXPECT_EQ(a.refuels, b.refuels);
    EXPECT_EQ(a.time_left, b.time_left);
    EXPECT_EQ(a_trace, b_trace);
}

TEST_F(BotMissions, ThePilotsNarrowQueriesFlyAsThePhysicsWorldsOwn) {
    // Every mission, those whose route zones lie in the probe's way (18, 20, 21) and those without
    // any (1): the pilot's own route-zone probe against the physics world's overlap query.
    for (int m = 1; m <= kMissions; ++m) {
        SCOPED_TRACE("mission " + std::to_string(m));
        std::ostringstream narrow_trace, plain_trace;
        touchdown::FlyConfig narrow{.trace = &narrow_trace};
        touchdown::FlyConfig plain{.trace = &plain_trace, .plain_queries = true};
        const auto a = touchdown::fly_mission(options("narrow" + std::to_string(m)), m, 0, narrow);
        const auto b = touchdown::fly_mission(options("plain" + std::to_string(m)), m, 0, plain);
        expect_same_flight(a, narrow_trace.str(), b, plain_trace.str());
    }
}

TEST_F(BotMissions, EveryMissionFliesTheSameWithoutThePhysicsGrid) {
    // The grid behind every step's pairs and every ray and overlap (the water probe, the pilot's
    // look-ahead) against looking at everything, over every field and, in turn, every aircraft.
    for (int m = 1; m <= kMissions; ++m) {
        const int aircraft = (m - 1) % 7;
        SCOPED_TRACE("mission " + std::to_string(m) + ", aircraft " + std::to_string(aircraft));
        std::ostringstream grid_trace, plain_trace;
        touchdown::FlyConfig grid{.trace = &grid_trace};
        touchdown::FlyConfig plain{.trace = &plain_trace, .plain_physics = true};
        const auto a = touchdown::fly_mission(options("grid" + std::to_string(m)), m, aircraft, grid);
        const auto b = touchdown::fly_mission(options("nogrid" + std::to_string(m)), m, aircraft, plain);
        expect_same_flight(a, grid_trace.str(), b, plain_trace.str());
    }
}

TEST_F(BotMissions, ARidgeAcrossTheRouteIsClimbedOver) {
    // Mission 2's second leg runs from checkpoint 0 to checkpoint 1 at about 26 units up; a ridge
    // 40 units high and 240 wide across the middle of it leaves no way through but over the top.
    const fs::path blocked = content_with(2, [](json& d) {
        const auto& cps = object_named(d["objects"], "Checkpoints")["children"];
        const auto& a = cps[0]["position"];
        const auto& b = cps[1]["position"];
        const float dx = b[0].get<float>() - a[0].get<float>();
        const float dz = b[2].get<float>() - a[2].get<float>();
        const float heading = std::atan2(dx, dz) * 57.29578f;
        const float x = a[0].get<float>() + dx / 2;
        const float z = a[2].get<float>() + dz / 2;
        object_named(d["objects"], "Field")["children"].push_back(
            {{"prefab", "field_hill"},
             {"name", "Ridge"},
             {"position", {x, 20, z}},
             {"rotation", {0, heading, 0}},
             {"overrides", {{"", {{"components", {{"BoxCollider", {{"size", {240, 40, 20}}}}}}}}}}});
    });
    const std::string trace = expect_complete(options("ridge", blocked), 2);
    // The trace has a line a second, with the phase and the position.
    EXPECT_NE(trace.find("s: phase route, at "), std::string::npos);
}

TEST_F(BotMissions, ATargetFacingBackAlongTheRouteIsReachedThroughItsGate) {
    // Mission 2's finish zone and pad turned round: the route arrives from the zone's far side, so
    // the bot has to fly past it, turn at the gate and come back down the final line.
    const fs::path turned = content_with(2, [](json& d) {
        auto& field = object_named(d["objects"], "Field")["children"];
        auto& finish = object_named(field, "FinishZone");
        auto& pad = object_named(field, "LandingPad");
        const float heading = finish["rotation"][1].get<float>() + 180.0f;
        const float rad = heading / 57.29578f;
        finish["rotation"][1] = heading;
        pad["rotation"][1] = heading;
        pad["position"] = {finish["position"][0].get<float>() + std::sin(rad) * 35.0f, 2,
                           finish["position"][2].get<float>() + std::cos(rad) * 35.0f};
        // The mission area grows to hold the way round.
        object_named(
            d["objects"],
            "aircraft_fleet")["overrides"]["Aircraft0"]["components"]["HeliController"]["boundry_val"] = 1600;
    });
    const std::string trace = expect_complete(options("turned", turned), 2);
    EXPECT_NE(trace.find("s: phase approach"), std::string::npos);
}

TEST_F(BotMissions, AFieldWithoutALandingTargetCannotBeFlown) {
    const fs::path content = content_with(2, [](json& d) {
        auto& field = object_named(d["objects"], "Field")["children"];
        object_named(field, "FinishZone")["tag"] = "Untagged";
        object_named(field, "LandingPad")["tag"] = "Untagged";
    });
    const auto r = touchdown::fly_mission(options("nofield", content), 2, 0);
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(r.cannot_fly);
    EXPECT_NE(r.reason.find("mission02.json: no finish zone"), std::string::npos) << r.reason;
    EXPECT_EQ(r.frames, 0u);

    std::ostringstream out, err;
    EXPECT_EQ(touchdown::fly_command(options("nofield-cli", content), 2, 0, true, out, err), 1);
    const auto j = json::parse(out.str());
    EXPECT_EQ(j.at("outcome"), "cannot be flown");
    EXPECT_EQ(j.at("reason"), r.reason);
}

TEST_F(BotMissions, AFieldThatFailsItsStructuralCheckIsNotFlown) {
    const fs::path content = content_with(4, [](json& d) {
        object_named(object_named(d["objects"], "Field")["children"], "Ground")["tag"] = "Untagged";
    });
    const auto r = touchdown::fly_mission(options("untagged", content), 4, 0);
    EXPECT_TRUE(r.cannot_fly);
    EXPECT_EQ(r.frames, 0u);
    EXPECT_NE(r.reason.find("mission04.json: object \"Field/Ground\", field \"tag\""), std::string::npos)
        << r.reason;

    const fs::path unreadable = content_with(5, [](json& d) {
        d["objects"].push_back({{"prefab", "no_such_piece"}});
    });
    const auto u = touchdown::fly_mission(options("unreadable", unreadable), 5, 0);
    EXPECT_TRUE(u.cannot_fly);
    EXPECT_NE(u.reason.find("no_such_piece"), std::string::npos) << u.reason;
}

TEST_F(BotMissions, ATimerTooShortFailsTheFlightAndSaysSo) {
    const fs::path content = content_with(6, [](json& d) {
        object_named(d["objects"],
                     "plane_activator")["overrides"][""]["components"]["plane_activator"]["missionTime"] = 30;
    });
    const auto r = touchdown::fly_mission(options("short", content), 6, 0);
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(r.cannot_fly);
    EXPECT_EQ(r.reason, "the mission timer ran out");
    EXPECT_NEAR(r.game_seconds, 30.0, 0.5);
    EXPECT_EQ(r.time_left, 0.0);

    std::ostringstream out, err;
    EXPECT_EQ(touchdown::fly_command(options("short-cli", content), 6, 0, false, out, err), 1);
    EXPECT_NE(out.str().find("mission 6, aircraft 0: failed (the mission timer ran out)"), std::string::npos)
        << out.str();
}

TEST_F(BotMissions, AFlightIntoWaterIsReportedAsADitching) {
    // The island of mission 9 sunk below the sea: the last descent ends in the water.
    const fs::path content = content_with(9, [](json& d) {
        auto& field = object_named(d["objects"], "Field")["children"];
        object_named(field, "Island")["position"][1] = -12;
        object_named(field, "LandingStrip")["position"][1] = -7;
    });
    const auto r = touchdown::fly_mission(options("sunk", content), 9, 0);
    EXPECT_FALSE(r.complete);
    EXPECT_FALSE(r.cannot_fly);
    EXPECT_EQ(r.reason, "the aircraft went into the water");
}

}  // namespace
