// The argument-list runner against real programs.
#include "platform/process.hpp"
#include "temp_dir_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace kova {
namespace {

using namespace std::chrono_literals;
using platform::process::Options;
using platform::process::run;

// Defaults that a quick command does not reach; a test about one of the limits passes its own
// value.
Options collecting(std::size_t cap = 1024, std::chrono::milliseconds limit = 10s) {
    Options options;
    options.max_output = cap;
    options.time_limit = limit;
    return options;
}

TEST(Process, ReportsOutputAndExitStatus) {
    auto printed = run({"/bin/echo", "a b", "$HOME;", "`id`"}, collecting());
    ASSERT_TRUE(printed.ok()) << printed.error();
    // Arguments reach the program as they are: nothing is expanded or split.
    EXPECT_EQ(printed->output, "a b $HOME; `id`\n");
    EXPECT_EQ(printed->exit_code, 0);

    auto failed = run({"/bin/sh", "-c", "exit 3"}, collecting());
    // Ending with a failure status is still a successful run: an error is kept for programs that
    // could not be started.
    ASSERT_TRUE(failed.ok());
    EXPECT_EQ(failed->exit_code, 3);

    auto killed = run({"/bin/sh", "-c", "kill -9 $$"}, collecting());
    ASSERT_TRUE(killed.ok());
    // Death by a signal leaves no exit status, so -1 stands in. A run stopped at its time limit
    // answers -1 too, and `timed_out` tells the two apart.
    EXPECT_EQ(killed->exit_code, -1);
    EXPECT_FALSE(killed->timed_out);
}

TEST(Process, StopsAtTheTimeLimitAndTheOutputCap) {
    auto slow = run({"/bin/sleep", "30"}, collecting(1024, 200ms));
    ASSERT_TRUE(slow.ok());
    EXPECT_TRUE(slow->timed_out);
    EXPECT_EQ(slow->exit_code, -1);

    // `yes` never ends by itself, so only the cap can stop it before the time limit.
    auto chatty = run({"/usr/bin/yes"}, collecting(100'000));
    ASSERT_TRUE(chatty.ok());
    EXPECT_TRUE(chatty->output_over_cap);
    EXPECT_EQ(chatty->exit_code, -1);
}

TEST(Process, DoesNotWaitForWhatTheProgramLeftBehind) {
    // The shell ends at once; the sleeping child it leaves still holds the output pipe.
    auto run_once = run({"/bin/sh", "-c", "echo done; sleep 30 &"}, collecting(1024, 20s));
    ASSERT_TRUE(run_once.ok());
    // The limit of 20 s is shorter than the child's 30 s: a runner that waited for the pipe to
    // close would hit it and report a timeout.
    EXPECT_FALSE(run_once->timed_out);
    EXPECT_EQ(run_once->output, "done\n");
}

TEST(Process, StartFailuresAreErrors) {
    testing::TempDir dir;
    testing::write_file(dir.path() / "plain", "not a program");
    // Three ways to fail at the start: no such file, a file that is no program, and no name at
    // all.
    for (const std::string& program : {std::string("/nonexistent/tool"), (dir.path() / "plain").string(), std::string("")}) {
        auto started = run({program}, collecting());
        EXPECT_FALSE(started.ok()) << program;
    }
    Options search;
    search.search_path = true;
    // The same bare name runs here and fails below; looking along PATH is the only difference.
    EXPECT_TRUE(run({"true"}, search).ok());
    EXPECT_FALSE(run({"true"}, Options{}).ok()) << "a bare name is not looked up unless asked";
}

}  // namespace
}  // namespace kova
