// What the platform under test cannot do, for the few tests that need it. Such a test skips with
// the reason, never silently:
//
//   if (const char* why = td::test::cannot_fork()) GTEST_SKIP() << why;
//
// Only the WebAssembly build (run under node) lacks any of these; natively each gives null.
#pragma once

namespace td::test {

#ifdef __EMSCRIPTEN__
inline constexpr bool kWebAssembly = true;
#else
inline constexpr bool kWebAssembly = false;
#endif

// Child processes: fork, exec, wait, and signals sent to them.
constexpr const char* cannot_fork() {
    return kWebAssembly ? "WebAssembly under node has no child processes (fork, exec, kill)" : nullptr;
}

// Locks on files that another process sees: emscripten's flock pretends to succeed.
constexpr const char* cannot_lock_files() {
    return kWebAssembly ? "WebAssembly's flock locks nothing (it succeeds at once)" : nullptr;
}

// Threads besides the main one.
constexpr const char* cannot_start_threads() {
    return kWebAssembly ? "this WebAssembly build runs on one thread" : nullptr;
}

}  // namespace td::test
