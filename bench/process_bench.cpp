// Process start: `touchdown scenes` run as a fresh process, beside /bin/true, in alternating
// blocks so a busy machine slows both alike. `ratio` is the median over block pairs of the runner's
// time over /bin/true's; what is left over /bin/true is loading the program, static initialisation,
// building the command line and the scene list.
// A whole flight: `touchdown fly 1` as a fresh process, reported as times real time (the game
// seconds it flies, read from its own --json line, over the median wall time of a run).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef TOUCHDOWN_BINARY
#error "TOUCHDOWN_BINARY must name the runner"
#endif

extern char** environ;

namespace {

// Runs the program with its output written to `out` (thrown away by default) and waits for it;
// false if it did not exit 0.
bool run(const std::vector<std::string>& argv, const char* out = "/dev/null") {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

void BM_ProcessStartScenesOverTrue(benchmark::State& state) {
    const std::vector<std::string> runner = {TOUCHDOWN_BINARY, "scenes"};
    const std::vector<std::string> baseline = {"/bin/true"};
    using Clock = std::chrono::steady_clock;
    using Micros = std::chrono::duration<double, std::micro>;
    constexpr int kBlock = 10;
    // One entry per block pair: medians keep a block hit by another process's burst from moving the figures.
    std::vector<double> runner_us, baseline_us, ratios;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBlock; ++i)
            if (!run(runner)) state.SkipWithError("touchdown scenes failed");
        const auto t1 = Clock::now();
        for (int i = 0; i < kBlock; ++i)
            if (!run(baseline)) state.SkipWithError("/bin/true failed");
        const auto t2 = Clock::now();
        runner_us.push_back(Micros(t1 - t0).count() / kBlock);
        baseline_us.push_back(Micros(t2 - t1).count() / kBlock);
        ratios.push_back(runner_us.back() / baseline_us.back());
    }
    state.counters["scenes_us"] = median(runner_us);
    state.counters["true_us"] = median(baseline_us);
    state.counters["ratio"] = median(ratios);
}
// Wall time: the children's work is not this process's CPU time.
BENCHMARK(BM_ProcessStartScenesOverTrue)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_ProcessFliesMissionOne(benchmark::State& state) {
    const std::vector<std::string> fly = {TOUCHDOWN_BINARY, "fly", "1"};
    std::vector<std::string> fly_json = fly;
    fly_json.push_back("--json");
    char path[] = "/tmp/td-process-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    double game_seconds = 0.0;
    if (run(fly_json, path)) {
        std::ifstream in(path);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto at = text.find("\"game_seconds\":");
        if (at != std::string::npos) game_seconds = std::strtod(text.c_str() + at + 15, nullptr);
    }
    unlink(path);
    if (!(game_seconds > 0.0)) {
        state.SkipWithError("touchdown fly 1 --json gave no game seconds");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        if (!run(fly)) state.SkipWithError("touchdown fly 1 failed");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    const double wall_ms = median(ms);
    state.counters["fly_ms"] = wall_ms;
    state.counters["x_real_time"] = wall_ms > 0.0 ? game_seconds * 1000.0 / wall_ms : 0.0;
}
BENCHMARK(BM_ProcessFliesMissionOne)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
