/*
 * Looks up the page's address in the table and passes it to the device.
 */
#include "game/core/outside_pages.h"

#include "engine/runtime/engine.h"
#include "engine/services/device.h"

namespace game {

void open_page(td::Engine& engine, OutsidePage page) {
    if (auto* device = engine.system<td::Device>()) device->open_url(page_address(page));
}

}  // namespace game
