/*
 * Checks the command layer from the outside: run_command returns its answer to the caller,
 * dispatch hands it to a callback, and command_lane tells where a command is queued. Most cases
 * pass faulty arguments and compare the error text, which names the argument, the command and the
 * reason. The test that dispatches waits for every callback and shuts the executors down at the
 * end.
 */
#include "lib/dispatcher.hpp"

#include "framework/executors.hpp"

#include <gtest/gtest.h>

#include <future>

namespace kova::lib {
namespace {

struct ArgCase {
    const char* command;
    const char* args;
    const char* expected_error;
};

class CommandArgumentErrors : public ::testing::TestWithParam<ArgCase> {};

TEST_P(CommandArgumentErrors, AnswerWithTheExactText) {
    const ArgCase& c = GetParam();
    // These faults are found while looking up the command or reading its arguments, before its
    // body runs, so the table needs no database or window.
    auto result = run_command(c.command, Json::parse(c.args), Caller{"main"});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.expected_error);
}

// Command names match exactly, and the text repeats them as given, hence the two spaces after
// "db_query " and the gap for the empty name. Only one fault is reported: with a numeric sql and a
// string params, the answer speaks of sql alone. A wrong type and a wrong range read differently:
// -1 is an integer but an invalid value for u64, while 1.5 is already an invalid type.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandArgumentErrors,
    ::testing::Values(
        ArgCase{"db_Query", R"({"sql":"select 1","params":[]})", "Command db_Query not found"},
        ArgCase{"db_query ", R"({"sql":"select 1","params":[]})", "Command db_query  not found"},
        ArgCase{"", "{}", "Command  not found"},
        ArgCase{"db_query", R"({"sql":"select 1"})",
                "invalid args `params` for command `db_query`: command db_query missing required key params"},
        ArgCase{"db_query", R"({"params":[]})",
                "invalid args `sql` for command `db_query`: command db_query missing required key sql"},
        ArgCase{"db_query", R"({"sql":5,"params":"x"})",
                "invalid args `sql` for command `db_query`: invalid type: integer `5`, expected a string"},
        ArgCase{"db_execute", R"({"sql":"x","params":{}})",
                "invalid args `params` for command `db_execute`: invalid type: map, expected a sequence"},
        ArgCase{"log_frontend", R"({"level":"info","message":null})",
                "invalid args `message` for command `log_frontend`: invalid type: null, expected a string"},
        ArgCase{"log_frontend", R"({"level":"info","message":"m","timestamp":"now"})",
                "invalid args `timestamp` for command `log_frontend`: invalid type: string \"now\", expected i64"},
        ArgCase{"read_log_tail", R"({"lines":-1})",
                "invalid args `lines` for command `read_log_tail`: invalid value: integer `-1`, expected u64"},
        ArgCase{"update_unread_count", R"({"unreadCount":1.5})",
                "invalid args `unreadCount` for command `update_unread_count`: invalid type: floating point `1.5`, expected u64"},
        ArgCase{"set_launch_at_login_enabled", R"({"enabled":"yes"})",
                "invalid args `enabled` for command `set_launch_at_login_enabled`: invalid type: string \"yes\", expected a boolean"},
        ArgCase{"move_widget_by", R"({"dx":true,"dy":1})",
                "invalid args `dx` for command `move_widget_by`: invalid type: boolean `true`, expected f64"}));

TEST(CommandArguments, OptionalNullAndUnknownKeysPassReading) {
    // Reading succeeds, so the answer comes from the body, not from argument reading.
    for (const char* args : {R"({})", R"({"lines":null})", R"({"lines":3,"extra":[1,2]})"}) {
        auto result = run_command("read_log_tail", Json::parse(args), Caller{"main"});
        // The command itself may still fail here, so a failure is accepted as long as its text
        // does not come from argument reading.
        if (!result.ok()) {
            EXPECT_EQ(result.error().find("invalid args"), std::string::npos) << args << ": " << result.error();
        }
    }
}

// A call from the page runs with arguments that belong to it alone, and the batch's statements
// are moved out of them instead of copied: every fault must still answer the same text.
TEST(CommandArguments, BatchFromThePageAnswersLikeADirectRun) {
    // The rows move inwards: no `statements`, a wrong container, then faults inside one statement,
    // written both as an object and as an array.
    const char* cases[] = {
        R"({})",
        R"({"statements":{}})",
        R"({"statements":[{"params":[]}]})",
        R"({"statements":[{"sql":"SELECT 1"}]})",
        R"({"statements":[["SELECT 1"]]})",
        R"({"statements":[{"sql":1,"params":[]}]})",
        R"({"statements":[["SELECT 1",{}]]})",
        R"({"statements":[5]})",
    };
    for (const char* args : cases) {
        // The direct run gets parsed JSON and the dispatched one gets text, as a page would send
        // it.
        auto direct = run_command("db_execute_batch", Json::parse(args), Caller{"main"});
        // Carries the answer from the callback to this thread. get() blocks until the callback has
        // set the value, so the captured reference is still valid when it is used.
        std::promise<Result<Json>> answered;
        ASSERT_TRUE(dispatch("db_execute_batch", std::string(args), Caller{"main"},
                             [&answered](Result<Json> result) { answered.set_value(std::move(result)); }));
        auto dispatched = answered.get_future().get();
        ASSERT_FALSE(direct.ok()) << args;
        ASSERT_FALSE(dispatched.ok()) << args;
        EXPECT_EQ(dispatched.error(), direct.error()) << args;
        // Equal texts alone would also come from two runs failing for some unrelated reason, so
        // the error has to mention the statements.
        EXPECT_NE(direct.error().find("statements"), std::string::npos) << args << ": " << direct.error();
    }
    framework::shutdown_executors();
}

TEST(CommandTable, EveryCommandHasItsLane) {
    // Database commands are split: set-up and execution go to the Serial lane, while the three
    // query commands go to Read.
    const char* serial[] = {"db_init", "db_execute", "db_execute_batch", "get_desktop_device_info"};
    for (const char* name : serial) EXPECT_EQ(command_lane(name), Lane::Serial) << name;
    for (const char* name : {"db_query", "db_query_one", "db_query_all"}) EXPECT_EQ(command_lane(name), Lane::Read) << name;
    for (const char* name : {"log_frontend", "read_log_tail"}) EXPECT_EQ(command_lane(name), Lane::Log) << name;
    EXPECT_EQ(command_lane("show_main_window"), Lane::Task);
    EXPECT_EQ(command_lane("http_request"), Lane::Network);
    EXPECT_EQ(command_lane("seal_secret"), Lane::Blocking);
    // Downloads and child processes hold a thread of the blocking pool, never a database lane.
    for (const char* name : {"download_and_open_update_installer", "capture_flameshot", "open_path"})
        EXPECT_EQ(command_lane(name), Lane::Blocking) << name;
    // An unknown name gives an empty optional and not some default lane.
    EXPECT_FALSE(command_lane("plugin:event|listen").has_value());
}

}  // namespace
}  // namespace kova::lib
