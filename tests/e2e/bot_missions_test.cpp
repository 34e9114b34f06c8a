// The bot flies every mission of the shipped content through touches only: aircraft 0 completes
// all 21 with every checkpoint sprite and three stars, timed missions with time to spare, and a
// sample of the other store aircraft completes too. A field the bot cannot fly is told apart from
// a flight that failed, and a failure says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "apps/touchdown/bot.h"
#include "apps/touchdown/runtime_setup.h"
#include "game/core/shared_state.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kMissions = 21;
// The timer must be beaten by more than a photo finish.
constexpr double kTimeToSpare = 10.0;

class BotMissions : public ::testing::Test {
  protected:
    void SetUp() override {
        game::reset_shared_state();
        std::string pattern = (fs::temp_directory_path() / "td-bot-missions-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        game::reset_shared_state();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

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

    static bool is_timed(int mission) {
        char name[32];
        std::snprintf(name, sizeof name, "mission%02d.json", mission);
        std::ifstream in(touchdown::default_content_dir() / "scenes" / name);
        return json::parse(in).dump().find("\"isTime_Based\":true") != std::string::npos;
    }

    fs::path dir_;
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

TEST_F(BotMissions, AFieldWithoutALandingTargetCannotBeFlown) {
    const fs::path content = content_with(2, [](json& d) {
        auto& field = object_named(d["objects"], "Field")["children"];
        object_named(field, "FinishZone")["tag"] = "Untagged";
        object_named(field, "LandingPad")["tag"] = "Untagged";
    });
    const auto r = touchdown::fly_mission(options("nofield", content), 2, 0);
    EXPECT_FALSE(r.complete);
    EXPECT_TRUE(r.cannot_fly);
    EXPECT_NE(r.reason.find("no finish zone or landing pad"), std::string::npos) << r.reason;
    EXPECT_EQ(r.frames, 0u);

    std::ostringstream out, err;
    EXPECT_EQ(touchdown::fly_command(options("nofield-cli", content), 2, 0, true, out, err), 1);
    const auto j = json::parse(out.str());
    EXPECT_EQ(j.at("outcome"), "cannot be flown");
    EXPECT_EQ(j.at("reason"), r.reason);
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
