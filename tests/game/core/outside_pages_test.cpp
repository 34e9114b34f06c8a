// Every outside page the game opens has one address: each operation of the menu, the store and a
// mission is run on the real scenes, and whatever opens an address must be a known opener of a
// page; the openers of one page must agree, and different pages must differ.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/runtime/engine.h"
#include "engine/services/device.h"
#include "engine/services/local_ads.h"
#include "game/core/game_classes.h"
#include "game/core/game_engine.h"
#include "game/core/outside_pages.h"
#include "game/core/shared_state.h"

namespace game::test {
namespace {

// Which page each operation that opens an address stands for.
const std::map<std::string, OutsidePage> kOpeners = {
    {"Menu_Manager.more", OutsidePage::DeveloperStore},
    {"Menu_Manager.link_Kelvarion", OutsidePage::DeveloperStore},
    {"Menu_Manager.link_Zumbrix", OutsidePage::DeveloperStore},
    {"Menu_Manager.share", OutsidePage::GameStore},
    {"Store_Manager.subscribeRate", OutsidePage::GameStore},
    {"Store_Manager.subscribeInstagram", OutsidePage::Instagram},
    {"Store_Manager.subscribeVK", OutsidePage::VK},
    {"Store_Manager.subscribeFB", OutsidePage::Facebook},
    {"Store_Manager.subscribeYOUTUBE", OutsidePage::YouTube},
    {"Game_Manager.Star", OutsidePage::GameStore},
};

td::Arg default_arg(const td::OpInfo& op) {
    switch (op.arg) {
        case td::ArgKind::Bool:
            return td::Arg::of(false);
        case td::ArgKind::Int:
            return td::Arg::of(0);
        case td::ArgKind::Float:
            return td::Arg::of(0.0f);
        case td::ArgKind::String:
            return td::Arg::of(std::string_view());
        case td::ArgKind::None:
            break;
    }
    return td::Arg::none();
}

// Runs every operation of the scene's live `cls` component, each on a freshly loaded scene, and
// returns what each one that opened anything opened.
std::map<std::string, std::vector<std::string>> openers_in(int scene, const std::string& cls) {
    std::map<std::string, std::vector<std::string>> found;
    register_engine_module_classes();
    register_game_classes();
    const td::ClassInfo* info = td::ClassRegistry::global().find(cls);
    EXPECT_NE(info, nullptr) << cls;
    if (!info) return found;
    for (const td::OpInfo& op : info->ops) {
        reset_shared_state();
        auto engine = game::make_game_engine(game::built_in_content_dir(), true);
        engine->require_system<td::LocalAds>().set_rewarded_ready(true);
        engine->scenes().load_now(scene);
        engine->frame(1.0f / 60.0f);
        td::GameComponent* c = engine->world().find_component(*info, false);
        EXPECT_NE(c, nullptr) << cls << " in scene " << scene;
        if (!c) return found;
        op.invoke(*c, default_arg(op));
        const auto& opened = engine->require_system<td::Device>().opened_urls();
        if (!opened.empty()) found[cls + "." + op.name] = opened;
    }
    reset_shared_state();
    return found;
}

TEST(OutsidePages, EveryPageTheGameOpensHasOneAddress) {
    std::map<std::string, std::vector<std::string>> opened;
    for (const auto& [scene, cls] : std::vector<std::pair<int, std::string>>{
             {1, "Menu_Manager"}, {1, "Store_Manager"}, {2, "Game_Manager"}, {22, "Game_Manager"}}) {
        for (auto& [op, urls] : openers_in(scene, cls)) {
            auto [it, fresh] = opened.emplace(op, urls);
            if (!fresh) {
                EXPECT_EQ(it->second, urls) << op << " opens another address in scene " << scene;
            }
        }
    }

    std::map<OutsidePage, std::set<std::string>> by_page;
    for (const auto& [op, urls] : opened) {
        SCOPED_TRACE(op);
        auto known = kOpeners.find(op);
        ASSERT_NE(known, kOpeners.end()) << "opens " << urls.front() << ", a page this test does not know";
        EXPECT_EQ(urls.size(), 1u);
        by_page[known->second].insert(urls.begin(), urls.end());
    }
    for (const auto& [op, page] : kOpeners) EXPECT_TRUE(opened.count(op)) << op << " opened nothing";

    std::map<std::string, OutsidePage> page_of_address;
    for (const auto& [page, addresses] : by_page) {
        const std::string_view name = kOutsidePages[static_cast<std::size_t>(page)].name;
        EXPECT_EQ(addresses.size(), 1u) << name << " is opened at " << addresses.size() << " addresses";
        for (const auto& a : addresses) {
            auto [it, fresh] = page_of_address.emplace(a, page);
            EXPECT_TRUE(fresh) << a << " is the address of two pages";
        }
    }
    EXPECT_EQ(by_page.size(), kOutsidePages.size()) << "every outside page has an opener";
}

}  // namespace
}  // namespace game::test
