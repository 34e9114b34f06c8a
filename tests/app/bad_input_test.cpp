// Bad input met through the real runner: scenario values out of range, content that names files
// outside its folders, a broken binding or locale table, and scenario and recording files that are
// devices, pipes or too large. Each gets the reader's own error naming the file (and the step),
// never a crash, a hang, an unbounded read or a raw message of the JSON library.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/input/input_recording.h"
#include "engine/storage/file_text.h"
#include "tests/app/cli_runner.h"
#include "tests/support/platform.h"
#include "tests/support/temp_dir.h"

namespace touchdown {
namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A copy of the runner's sample content per test, which the cases edit; the runner reads it as
// its default content folder.
class BadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* c = std::getenv("TOUCHDOWN_CONTENT_DIR")) saved_content = c;
        fs::copy(TOUCHDOWN_SAMPLE_CONTENT_DIR, content, fs::copy_options::recursive);
        ::setenv("TOUCHDOWN_CONTENT_DIR", content.c_str(), 1);
    }
    void TearDown() override {
        if (saved_content)
            ::setenv("TOUCHDOWN_CONTENT_DIR", saved_content->c_str(), 1);
        else
            ::unsetenv("TOUCHDOWN_CONTENT_DIR");
    }

    std::string write(const fs::path& file, const std::string& text) const {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

    const td::test::TempDir temp{"td-bad-input"};
    const fs::path content = temp / "content";
    std::optional<std::string> saved_content;
};

// A scene of the sample content with one more object in it.
std::string start_scene_with(const std::string& object) {
    return R"({"scene": "Start", "objects": [{"name": "Board", "components": [{"class": "DemoSwitch"}]}, )" +
           object + "]}";
}

TEST_F(BadInput, EachBadInputGetsTheReadersOwnErrorNamingTheFile) {
    struct Case {
        const char* title;
        std::map<std::string, std::string> files;  // under the content folder, or "scenario.json"
        std::vector<std::string> command;          // "SCENARIO" stands for the scenario's path
        int code;
        std::vector<std::string> err_has;
    };
    const std::string run_a_frame = R"({"steps": [{"frames": 1}]})";
    // A scenario the runner refuses (exit 2), naming the file and where in it.
    auto bad_scenario = [](const char* title, std::string text, std::vector<std::string> err_has) {
        err_has.push_back("scenario.json");
        return Case{title, {{"scenario.json", std::move(text)}}, {"run", "SCENARIO"}, 2, std::move(err_has)};
    };
    const std::vector<Case> cases = {
        bad_scenario("a clock step moving by 2^63 - 1 seconds",
                     R"({"steps": [{"frames": 1}, {"clock": {"advance": 9223372036854775807}}]})",
                     {"step 2 (clock)", "leaves the clock's range"}),
        bad_scenario("the starting clock moved by 1e300 seconds",
                     R"({"clock": {"advance": 1e300}, "steps": []})",
                     {"\"clock\"", "leaves the clock's range"}),
        bad_scenario("a clock step moving back by 1e300 seconds",
                     R"({"steps": [{"clock": {"advance": -1e300}}]})",
                     {"step 1 (clock)", "leaves the clock's range"}),
        bad_scenario("a clock set before year 0", R"({"steps": [{"clock": "-001-12-31T23:59:59"}]})",
                     {"step 1 (clock)", "leaves the clock's range"}),
        bad_scenario("a drag of 1e10 frames",
                     R"({"steps": [{"touch": {"drag": {"from": [1, 1], "to": [9, 9], "frames": 1e10}}}]})",
                     {"step 1 (touch)", "frames must be a whole number"}),
        bad_scenario(
            "a drag of 2^32 frames",
            R"({"steps": [{"touch": {"drag": {"from": [1, 1], "to": [9, 9], "frames": 4294967296}}}]})",
            {"step 1 (touch)", "frames must be a whole number"}),
        bad_scenario("a drag without its end", R"({"steps": [{"touch": {"drag": {"from": [1, 1]}}}]})",
                     {"step 1 (touch)", "drag: expected {from, to, frames}"}),
        bad_scenario("a tap beyond what a float holds", R"({"steps": [{"touch": {"tap": [1e300, 5]}}]})",
                     {"step 1 (touch)", "screen point"}),
        bad_scenario("a scenario name that is a number", R"({"name": 5, "steps": []})",
                     {"\"name\" must be a text"}),
        {"a locale table that is not UTF-8",
         {{"locale/English.txt", "localization1 = Engl\xFFsh\n"},
          {"scenes/start.json",
           start_scene_with(
               R"({"name": "Label", "components": [{"class": "Text"}, {"class": "LocalizedText", "fields": {"key": "localization1"}}]})")},
          {"scenario.json", R"({"steps": [{"frames": 1}, {"expect": {"text": {"Label": "English"}}}]})"}},
         {"run", "SCENARIO"},
         1,
         {"English.txt:1", "not UTF-8 text (byte 0xFF at column 21)"}},
        {"a scene list entry with \"..\"",
         {{"scenes/index.json", R"({"scenes": [{"name": "Start", "file": "../prefabs/sample.json"}]})"}},
         {"scenes"},
         1,
         {"index.json", "scene 0", "leaves the scenes folder"}},
        {"a scene list entry with \"..\" inside",
         {{"scenes/index.json", R"({"scenes": [{"name": "Start", "file": "sub/../../start.json"}]})"}},
         {"run", "SCENARIO"},
         1,
         {"index.json", "scene 0", "leaves the scenes folder"}},
        {"a scene list entry with an absolute path",
         {{"scenes/index.json", R"({"scenes": [{"name": "Start", "file": "/etc/hostname"}]})"}},
         {"scenes"},
         1,
         {"index.json", "scene 0", "leaves the scenes folder"}},
        {"a prefab name with \"..\"",
         {{"scenes/start.json", start_scene_with(R"({"prefab": "../prefabs/sample", "name": "Again"})")}},
         {"run", "SCENARIO"},
         1,
         {"start.json", "object \"Again\"", "leaves the prefab folder"}},
        {"an absolute prefab name",
         {{"scenes/start.json", start_scene_with(R"({"prefab": "/tmp/prefab"})")}},
         {"inspect", "0"},
         1,
         {"start.json", "leaves the prefab folder"}},
        {"a prefab file including a prefab from outside its folder",
         {{"prefabs/sample.json", R"({"name": "T", "children": [{"prefab": "sub/../../scenes/start"}]})"}},
         {"inspect", "0"},
         1,
         {"sample.json", "leaves the prefab folder"}},
        {"a button bound to an object the scene lacks",
         {{"scenes/start.json",
           start_scene_with(
               R"({"name": "Go", "components": [{"class": "Button", "fields": {"click_targets": ["Nowhere"], "click_classes": [""], "click_ops": ["press"]}}]})")}},
         {"run", "SCENARIO"},
         1,
         {"start.json: ", "Go: Button on_click binding 0: no object at path 'Nowhere'"}},
        {"a scenario that is a device", {}, {"run", "/dev/null"}, 2, {"/dev/null: not a regular file"}},
        {"a recording that is a device", {}, {"replay", "/dev/null"}, 2, {"/dev/null: not a regular file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(content);
        fs::copy(TOUCHDOWN_SAMPLE_CONTENT_DIR, content, fs::copy_options::recursive);
        const fs::path scenario = temp / "scenario.json";
        write(scenario, run_a_frame);
        for (auto& [name, text] : c.files) write(name == "scenario.json" ? scenario : content / name, text);
        std::vector<std::string> args = c.command;
        for (auto& a : args) {
            if (a == "SCENARIO") a = scenario.string();
        }
        const CliResult r = run_cli_args(args);
        EXPECT_EQ(r.code, c.code) << r.err;
        for (auto& part : c.err_has) EXPECT_TRUE(has(r.err, part)) << part << " in\n" << r.err;
        EXPECT_FALSE(has(r.err, "json.exception")) << r.err;
    }
}

// Files too large for their reader are refused from their size alone: the sparse files here hold
// nothing but zeros that a reader would otherwise take in whole.
TEST_F(BadInput, FilesBeyondTheirLimitAreRefusedUnread) {
    struct Case {
        const char* command;
        std::uintmax_t limit;
        const char* limit_text;
    };
    for (const Case c : {Case{"run", td::kMaxContentFileBytes, "16 MiB"},
                         Case{"replay", td::kMaxRecordingBytes, "128 MiB"}}) {
        SCOPED_TRACE(c.command);
        const fs::path file = temp / (std::string(c.command) + ".big");
        std::ofstream(file).put('{');
        fs::resize_file(file, c.limit + 1);
        const CliResult r = run_cli_args({c.command, file.string()});
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_TRUE(has(r.err, file.string() + ": larger than the limit of " + c.limit_text)) << r.err;
    }
    // At the limit itself a file is read (and found to be no scenario).
    const fs::path file = temp / "limit.json";
    std::ofstream(file).put('{');
    fs::resize_file(file, td::kMaxContentFileBytes);
    const CliResult r = run_cli_args({"run", file.string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(has(r.err, "bad JSON")) << r.err;
}

// A named pipe: refused without waiting for a writer. A writer is offered all the same, so that a
// runner which read the pipe would get a scenario that passes instead of hanging the test.
TEST_F(BadInput, NamedPipesAreRefusedWithoutWaitingForAWriter) {
    if (const char* why = td::test::cannot_start_threads()) GTEST_SKIP() << why;
    const struct sigaction ignore_pipe = [] {
        struct sigaction a {};
        a.sa_handler = SIG_IGN;
        return a;
    }();
    struct sigaction previous {};
    ::sigaction(SIGPIPE, &ignore_pipe, &previous);
    for (const char* command : {"run", "replay"}) {
        SCOPED_TRACE(command);
        const fs::path fifo = temp / (std::string(command) + ".fifo");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::atomic<bool> done{false};
        std::thread writer([&] {
            const std::string text =
                std::string(command) == "run" ? R"({"steps": []})" : "touchdown-replay 2\n";
            while (!done) {
                const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) {
                    std::this_thread::yield();
                    continue;
                }
                [[maybe_unused]] const auto n = ::write(fd, text.data(), text.size());
                ::close(fd);
                return;
            }
        });
        const CliResult r = run_cli_args({command, fifo.string()});
        done = true;
        writer.join();
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_TRUE(has(r.err, fifo.string() + ": not a regular file")) << r.err;
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace
}  // namespace touchdown
