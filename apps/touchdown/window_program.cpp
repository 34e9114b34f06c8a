// Finding and starting the window program; built into every runner.
#include "apps/touchdown/window_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

namespace touchdown {

namespace {

// Built on first call, so a static initialiser elsewhere can store its entries here before main
// without depending on initialisation order.
LinkedWindow& linked() {
    static LinkedWindow window;
    return window;
}

}  // namespace

void provide_linked_window(WindowPlayEntry play, WindowShotEntry shot) {
    linked() = LinkedWindow{play, shot};
}

const LinkedWindow* linked_window() {
    // Only play marks the driver as present; an entry set with a null play counts as not linked
    // in.
    return linked().play != nullptr ? &linked() : nullptr;
}

void start_window_program(int argc, const char* const* argv, std::string& why) {
    if (argv == nullptr || argc < 1) {
        why = "the window program is only started from the command line";
        return;
    }
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !self.is_absolute()) {
        why = "cannot find this program's folder";
        return;
    }
    const std::filesystem::path file = self.parent_path() / kWindowProgramFile;
    if (!std::filesystem::is_regular_file(file, ec)) {
        why = "the window program " + file.string() + " is missing";
        return;
    }
    // execv wants a null-terminated array of non-const pointers but does not change the strings.
    // With argc 2 and the argument "play", this holds the window program's path, "play" and
    // nullptr; with argc 1 the loop adds nothing.
    std::vector<char*> args;
    args.push_back(const_cast<char*>(file.c_str()));
    for (int i = 1; i < argc; ++i) args.push_back(const_cast<char*>(argv[i]));
    args.push_back(nullptr);
    // Whatever this process has written so far must not be lost with it.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // On success execv does not return, so the next line runs only on failure.
    execv(file.c_str(), args.data());
    why = "the window program " + file.string() + " does not start: " + std::strerror(errno);
}

}  // namespace touchdown
