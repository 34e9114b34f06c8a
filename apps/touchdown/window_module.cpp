// Finding and loading the window module; built into the binary.
#include "apps/touchdown/window_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace touchdown {

namespace {

// The caller's T must match the exported function's real signature, since dlsym returns an untyped
// address and nothing checks the cast. A missing symbol gives null.
template <typename T>
T entry(void* handle, const char* name) {
    return reinterpret_cast<T>(dlsym(handle, name));
}

// When ok is false, why holds the reason and module may be only partly filled, so ok must be
// checked first.
struct Loaded {
    WindowModule module;
    std::string why;
    bool ok = false;
};

Loaded load() {
    Loaded loaded;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !self.is_absolute()) {
        loaded.why = "cannot find this program's folder";
        return loaded;
    }
    const std::filesystem::path file = self.parent_path() / kWindowModuleFile;
    if (!std::filesystem::is_regular_file(file, ec)) {
        loaded.why = "the window module " + file.string() + " is missing";
        return loaded;
    }
    // RTLD_NOW resolves every function symbol here, so an unresolved one fails the load with a
    // message instead of ending the process at a later call.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* error = dlerror();
        loaded.why = std::string("the window module did not load: ") + (error ? error : "unknown error");
        return loaded;
    }
    const auto version = entry<int (*)()>(handle, "touchdown_window_version");
    loaded.module.play = entry<WindowPlayEntry>(handle, "touchdown_window_play");
    loaded.module.shot = entry<WindowShotEntry>(handle, "touchdown_window_shot");
    // The null tests come first, so version() is called only once all three symbols are found.
    if (version == nullptr || loaded.module.play == nullptr || loaded.module.shot == nullptr ||
        version() != kWindowModuleVersion) {
        // Kept loaded: unloading code that may have registered anything is not worth the risk.
        loaded.why = "the window module " + file.string() + " does not match this program";
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

// Being a function-local static, it is built on first use, so start-up code in another source file
// can fill it whatever the initialisation order.
WindowModule& linked() {
    static WindowModule module;
    return module;
}

}  // namespace

void provide_linked_window(WindowPlayEntry play, WindowShotEntry shot) {
    linked() = WindowModule{play, shot};
}

const WindowModule* load_window_module(std::string& why) {
    if (linked().play != nullptr) return &linked();
    // The static keeps a failure as well as a success: a module put in place after a failed first
    // call is not noticed until the process restarts.
    static const Loaded loaded = load();
    if (!loaded.ok) {
        why = loaded.why;
        return nullptr;
    }
    return &loaded.module;
}

}  // namespace touchdown
