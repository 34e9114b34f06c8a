// Test fixture for widgets and animation events: components whose operations write each call they
// receive into their own log, one operation per argument kind, plus operations that hide or destroy
// their own object to test what callers do when a call pulls the rug out.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animation_player.h"
#include "engine/render/render_classes.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_classes.h"

namespace td::test {

class UiReceiver : public GameComponent {
  public:
    std::vector<std::string> calls;

    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.template op<&UiReceiver::hit>("hit");
        c.template op<&UiReceiver::take_int>("take_int");
        c.template op<&UiReceiver::take_float>("take_float");
        c.template op<&UiReceiver::take_bool>("take_bool");
        c.template op<&UiReceiver::take_string>("take_string");
        c.template op<&UiReceiver::hide_self>("hide_self");
        c.template op<&UiReceiver::destroy_self>("destroy_self");
    }

    void hit() { calls.push_back("hit"); }
    void take_int(int v) { calls.push_back("int:" + std::to_string(v)); }
    void take_float(float v) { calls.push_back("float:" + std::to_string(v)); }
    void take_bool(bool v) { calls.push_back(v ? "bool:true" : "bool:false"); }
    void take_string(std::string v) { calls.push_back("string:" + v); }
    void hide_self() {
        calls.push_back("hide_self");
        object().set_active(false);
    }
    void destroy_self() {
        calls.push_back("destroy_self");
        world().destroy_immediate(object());
    }
};

// A second class with an operation of the same name, to check that bindings pick the named class.
class OtherReceiver : public GameComponent {
  public:
    int hits = 0;
    template <class T>
    static void describe(ClassBuilder<T>& c) {
        c.template op<&OtherReceiver::hit>("hit");
    }
    void hit() { ++hits; }
};

inline void register_ui_test_classes() {
    register_ui_classes();
    register_render_classes();
    register_anim_classes();
    ClassRegistry::global().add<UiReceiver>("UiReceiver");
    ClassRegistry::global().add<OtherReceiver>("OtherReceiver");
}

}  // namespace td::test
