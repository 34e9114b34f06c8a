// Process start: `touchdown scenes` run as a fresh process, beside /bin/true, in alternating
// blocks so a busy machine slows both alike. `ratio` is the runner's time over /bin/true's; what
// is left over /bin/true is the dynamic loader, static initialisation and the scene list.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef TOUCHDOWN_BINARY
#error "TOUCHDOWN_BINARY must name the runner"
#endif

extern char** environ;

namespace {

// Runs the program with its output thrown away and waits for it; false if it did not exit 0.
bool run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_ProcessStartScenesOverTrue(benchmark::State& state) {
    const std::vector<std::string> runner = {TOUCHDOWN_BINARY, "scenes"};
    const std::vector<std::string> baseline = {"/bin/true"};
    using Clock = std::chrono::steady_clock;
    Clock::duration runner_time{}, baseline_time{};
    constexpr int kBlock = 10;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i)
            if (!run(runner)) state.SkipWithError("touchdown scenes failed");
        const auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i)
            if (!run(baseline)) state.SkipWithError("/bin/true failed");
        const auto t2 = Clock::now();
        runner_time += t1 - t0;
        baseline_time += t2 - t1;
    }
    const double runs = static_cast<double>(state.iterations()) * kBlock;
    state.counters["scenes_us"] = std::chrono::duration<double, std::micro>(runner_time).count() / runs;
    state.counters["true_us"] = std::chrono::duration<double, std::micro>(baseline_time).count() / runs;
    state.counters["ratio"] =
        static_cast<double>(runner_time.count()) / static_cast<double>(baseline_time.count());
}
BENCHMARK(BM_ProcessStartScenesOverTrue)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
