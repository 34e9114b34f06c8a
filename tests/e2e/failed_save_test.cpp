// Runs on the game's own content whose store cannot be written: the bot's whole game (`play
// --headless`) and one flight say once what was lost and exit 1, also when a file-size limit stops
// the write, which would otherwise end the process by SIGXFSZ without a word.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "apps/touchdown/cli.h"
#include "tests/app/cli_runner.h"
#include "tests/support/platform.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct Case {
    std::vector<std::string> args;
    std::string lost;
};

const std::vector<Case> kRuns = {
    {{"play", "--headless"}, "the campaign's progress is lost"},
    {{"fly", "1"}, "the flight's coins and progress are lost"},
};

TEST(FailedSave, AFolderThatCannotBeWrittenIsReportedOnceWithWhatWasLost) {
    const td::test::TempDir temp{"td-failed-save"};
    // A plain file where the data folder's parent should be: nothing can be saved there.
    std::ofstream(temp / "blocker") << "x";
    const std::string nowhere = (temp / "blocker" / "data").string();
    for (const Case& c : kRuns) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", nowhere});
        const auto r = touchdown::run_cli_args(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(count_of(r.err, "could not save"), 1u) << r.err;
        EXPECT_EQ(count_of(r.err, c.lost), 1u) << r.err;
        EXPECT_EQ(count_of(r.err, "will be written"), 0u) << r.err;
    }
}

// Runs the command line as the process's own, as `main` does, in a child whose files may grow to
// `limit` bytes; returns its wait status and everything it wrote.
int run_limited(const std::vector<std::string>& args, rlim_t limit, std::string& output) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return -1;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::dup2(pipe_fds[1], STDERR_FILENO);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        const rlimit size{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &size);
        // As a shell starts a program, whatever this test process was started with.
        ::signal(SIGXFSZ, SIG_DFL);
        std::vector<std::string> words = args;
        words.insert(words.begin(), "touchdown");
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const int code = touchdown::run_cli(static_cast<int>(words.size()), argv.data());
        std::cout.flush();
        std::cerr.flush();
        ::_exit(code);
    }
    ::close(pipe_fds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return status;
}

TEST(FailedSave, AFileSizeLimitIsAFailedSaveNotASilentDeath) {
    // The limit is set in a child process, which also means no file-size limits under WebAssembly.
    if (const char* why = td::test::cannot_fork()) GTEST_SKIP() << why;
    const td::test::TempDir temp{"td-failed-save"};
    const std::string data = (temp / "data").string();
    for (const Case& c : kRuns) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", data});
        std::string output;
        // Less than any store the game writes once it has been to the menu.
        const int status = run_limited(args, 100, output);
        ASSERT_TRUE(WIFEXITED(status))
            << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << " after:\n"
            << output;
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_EQ(count_of(output, "could not save"), 1u) << output;
        EXPECT_EQ(count_of(output, std::strerror(EFBIG)), 1u) << output;
        EXPECT_EQ(count_of(output, c.lost), 1u) << output;
        // The temporary that could not grow is gone with the failure.
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

}  // namespace
