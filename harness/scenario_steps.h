// Scenario steps and checks for the engine's services (widgets, touches, back key, clock, ads,
// texts, audio and ad logs, opened addresses).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "engine/runtime/engine.h"

namespace touchdown {

void register_service_steps();
// The scenario's top-level "clock" and "ads" settings (also the step kinds of the same names).
void apply_clock(td::Engine& engine, const nlohmann::json& value);
void apply_ads(td::Engine& engine, const nlohmann::json& value);

}  // namespace touchdown
