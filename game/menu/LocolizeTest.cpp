// LocolizeTest: switches the interface language and reports the result on its label.
#include "game/menu/LocolizeTest.h"

#include <string>

#include "engine/core/reflection.h"
#include "engine/runtime/engine.h"
#include "engine/services/localization.h"
#include "engine/ui/text.h"

namespace game {

namespace {

// The label texts; the start text has a dash, the button texts have none.
constexpr std::string_view kStartText = "Current localization - {0}";
constexpr std::string_view kSwitchText = "Current localization {0}";
// The switch always asks in this language's name; the current table answers whatever it is.
constexpr std::string_view kRequestLanguage = "English";

std::string fill(std::string_view pattern, std::string_view value) {
    std::string out(pattern);
    if (const auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value);
    return out;
}

}  // namespace

void LocolizeTest::describe(td::ClassBuilder<LocolizeTest>& c) {
    c.field("CurrentText", &LocolizeTest::CurrentText);
    c.op<&LocolizeTest::English>("English");
    c.op<&LocolizeTest::Russian>("Russian");
    c.op<&LocolizeTest::French>("French");
}

void LocolizeTest::on_start() {
    auto* localization = engine().system<td::Localization>();
    if (!localization || !CurrentText) return;
    CurrentText->set_text(fill(kStartText, localization->current_language()));
}

void LocolizeTest::English() {
    switch_to("English", "localization1");
}

void LocolizeTest::Russian() {
    switch_to("Russian", "localization2");
}

void LocolizeTest::French() {
    switch_to("French", "localization3");
}

void LocolizeTest::switch_to(std::string_view language, std::string_view key) {
    auto* localization = engine().system<td::Localization>();
    if (!localization) return;
    localization->set_language(language);
    if (CurrentText) CurrentText->set_text(fill(kSwitchText, localization->text(key, kRequestLanguage)));
}

}  // namespace game
