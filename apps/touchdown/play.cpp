// `touchdown play` without a window: the campaign, a new player's whole road from the start-up
// scene through the menu into every mission and back, by taps, the bot at the controls.
#include "apps/touchdown/play.h"

#include <ostream>

#include "harness/campaign.h"

namespace touchdown {

int play_game(const Options& options, const PlayConfig& config, std::ostream& out, std::ostream& err) {
    CampaignConfig campaign;
    campaign.last_mission = config.last_mission;
    campaign.mission_time_limit = config.mission_time_limit;
    if (config.aircraft >= 0) campaign.best_aircraft = config.aircraft;
    return campaign_command(options, campaign, config.json, out, err);
}

}  // namespace touchdown
