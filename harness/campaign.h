// The campaign: the whole game from a fresh install as a player plays it, headless. It goes from
// the start-up scene through the menu by tapping the on-screen buttons at their rectangles — the
// store, the aircraft bought as coins allow, mission selection, the entry fee — lets the bot pilot
// fly each mission, taps Continue, and earns what a fee lacks through what the game offers:
// page-visit rewards, the timed bonus (the device clock moved on while waiting in the menu) and
// rewarded videos. It never calls a game operation directly.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "harness/frame_driver.h"
#include "harness/runtime_setup.h"

namespace td {
class Engine;
}

namespace touchdown {

struct CampaignConfig {
    int last_mission = 21;
    // Game seconds after which an unfinished flight counts as failed.
    double mission_time_limit = 300.0;
    // Flights of one mission (the first and the restarts) before the run counts as stuck.
    int attempts = 3;
    // The most aircraft the campaign will buy up to; the store sells aircraft 1 to 4.
    int best_aircraft = 4;
};

struct CampaignMission {
    int mission = 0;
    int aircraft = 0;
    std::string outcome;  // "complete", "failed", "unfinished" or "unreachable"
    std::string reason;   // why it was not completed
    int attempts = 0;
    int stars = 0;
    int sprites = 0;
    int coins_earned = 0;
    int coins = 0;      // stored after the mission
    int life_cash = 0;  // stored after the mission
    double game_seconds = 0.0;
    std::uint64_t frames = 0;
};

struct CampaignEconomy {
    long long fees_paid = 0;
    int fees = 0;
    int bonus_waits = 0;       // times the campaign moved the clock on and waited for the bonus
    long long bonus_life = 0;  // every timed bonus paid, waited for or not
    int videos = 0;
    long long video_life = 0;
    long long video_coins = 0;
    int page_visits = 0;
    long long page_life = 0;
    long long page_coins = 0;
    std::vector<int> aircraft_bought;
    long long coins_spent = 0;
    long long mission_coins = 0;
    long long mission_life = 0;  // life-cash bonuses paid by completed missions
};

struct CampaignResult {
    std::vector<CampaignMission> missions;
    CampaignEconomy economy;
    bool complete = false;     // every mission up to the last one completed
    bool interrupted = false;  // the caller's between-frames callback stopped the run
    std::string stopped;       // why the run ended early, empty when it did not
    int coins = 0;
    int life_cash = 0;
    int unlocked = 0;
    std::string store_file;  // where the progress goes; empty when it stays in memory
    double game_seconds = 0.0;
    std::uint64_t frames = 0;
    int taps = 0;
    // Buttons the run had to press as widgets because they have no rectangle to tap.
    std::vector<std::string> pressed_without_rectangle;
};

// Plays the campaign in `engine`, which must hold the game's scene list and a store; the store
// should be fresh for a new player's run. Progress lines go to `progress` when given;
// `between_frames`, when given, is called after every frame (a window draws them), and the run ends
// as soon as it returns false, interrupted.
CampaignResult run_campaign(td::Engine& engine, const CampaignConfig& config,
                            std::ostream* progress = nullptr, const BetweenFrames& between_frames = {});

// The table and economy summary, or one JSON object.
void print_campaign(const CampaignResult& result, bool json, std::ostream& out);

// `touchdown campaign`: a fresh engine from `options` (its store in memory unless
// options.attach_store is set), the run, and the report. 0 when every mission was completed.
int campaign_command(const Options& options, const CampaignConfig& config, bool json, std::ostream& out,
                     std::ostream& err);

}  // namespace touchdown
