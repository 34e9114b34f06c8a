// LocolizeTest: the language switch of the settings panel: three buttons that make English,
// Russian or French the current language, and one label that shows the result.
#pragma once

#include <string_view>

#include "engine/core/component.h"

namespace td {
class Text;
}

namespace game {

class LocolizeTest : public td::GameComponent {
  public:
    td::Text* CurrentText = nullptr;

    static void describe(td::ClassBuilder<LocolizeTest>& c);

    void on_start() override;
    void English();
    void Russian();
    void French();

  private:
    void switch_to(std::string_view language, std::string_view key);
};

}  // namespace game
