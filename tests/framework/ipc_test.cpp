/*
 * Sends page calls through ipc::handle and checks its gates: the invoke key, then the window and
 * frame, then the command, with arguments read last. configure() installs a small set of grants
 * and a program that knows one command, and call() runs a single request and collects what came of
 * it. The later tests take the helpers by themselves: JSON limits, printable names, the rate
 * budget and the key. The setup is shared by the process, so call() installs it anew each time.
 */
#include "framework/invoke_key.hpp"
#include "framework/ipc.hpp"
#include "framework/json_bounds.hpp"
#include "framework/page_commands.hpp"
#include "framework/rate_budget.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace {

namespace ipc = kova::framework::ipc;
using kova::Json;

// "plugin:tray|new" is granted although nothing here provides it, which gives the tests a command
// that passes the grant and still cannot run.
void configure() {
    kova::framework::page_commands::set_app_info({"KovaDesktop", "1.0.4"});
    ipc::configure({"default", {"main", "widget"}, {"plugin:app|name", "plugin:tray|new"}},
                   [](const std::string& name, ipc::Body body, const std::string& window, ipc::Answer answer) {
                       // false means that the name is not the program's, and ipc then answers "not
                       // found" itself, so answer must not be called on this path.
                       if (name != "known") return false;
                       // Arguments are parsed inside the command, so a refused call never has its
                       // text parsed here.
                       auto args = ipc::parse_arguments(name, body.text());
                       answer(args ? kova::Result<Json>(Json("ran for " + window)) : kova::Result<Json>(kova::Error{args.error()}));
                       return true;
                   });
}

// accepted and answer are separate because a wrong key gives neither, while a caller without
// permission is accepted and answered with an error.
struct Outcome {
    bool accepted = false;
    std::optional<std::string> answer;  // the value dumped, or "error: <text>"
};

Outcome call(const std::string& command, const std::string& key, std::optional<std::string> window, bool top,
             std::string args = "{}") {
    configure();
    Outcome out;
    // The callback writes into a local by reference, which works because the answers tested here
    // arrive before handle returns.
    out.accepted = ipc::handle({command, std::move(args), key}, {window, top}, [&](kova::Result<Json> result) {
        out.answer = result ? result->dump() : "error: " + result.error();
    });
    return out;
}

// name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct RouteCase {
    const char* name;
    std::string command;
    bool right_key;
    std::optional<std::string> window;
    bool app_origin_top_frame;
    std::string answer;
};

class Routing : public testing::TestWithParam<RouteCase> {};

TEST_P(Routing, AnswersAsTheCallerDeserves) {
    const auto& c = GetParam();
    auto out = call(c.command, c.right_key ? kova::framework::invoke_key::current() : "", c.window, c.app_origin_top_frame);
    // Holds for refusals too: accepted says that the call gets an answer, not that the command
    // ran.
    EXPECT_TRUE(out.accepted);
    ASSERT_TRUE(out.answer.has_value());
    EXPECT_EQ(*out.answer, c.answer);
}

// A plain unknown name reaches the program and is "not found", while plugin names that are not
// granted, or granted but not provided, get the same ACL error. A call without an app window or
// from a foreign frame is refused even for a command that exists.
INSTANTIATE_TEST_SUITE_P(
    Callers, Routing,
    testing::Values(
        RouteCase{"program_command", "known", true, "widget", true, "\"ran for widget\""},
        RouteCase{"unknown_name", "db_Query", true, "main", true, "error: Command db_Query not found"},
        RouteCase{"page_command", "plugin:app|name", true, "main", true, "\"KovaDesktop\""},
        RouteCase{"no_app_window", "known", true, std::nullopt, true, "error: Command known not allowed by ACL"},
        RouteCase{"foreign_frame", "known", true, "main", false, "error: Command known not allowed by ACL"},
        RouteCase{"foreign_frame_page_command", "plugin:app|name", true, "main", false,
                  "error: Command plugin:app|name not allowed by ACL"},
        RouteCase{"window_outside_capability", "plugin:app|name", true, "nubo-1", true,
                  "error: Command plugin:app|name not allowed by ACL"},
        RouteCase{"granted_not_provided", "plugin:tray|new", true, "main", true,
                  "error: Command plugin:tray|new not allowed by ACL"},
        RouteCase{"not_granted", "plugin:window|set_size", true, "main", true,
                  "error: Command plugin:window|set_size not allowed by ACL"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Routing, DropsACallWithAWrongKeyWithoutAnAnswer) {
    const std::string key = kova::framework::invoke_key::current();
    std::string near_miss = key;
    // Changes the last digit to one that surely differs: '0' becomes '1', and anything else
    // becomes '0'.
    near_miss.back() = near_miss.back() == '0' ? '1' : '0';
    // In turn: no key, one wrong digit, one digit short and one too many.
    for (const std::string& wrong : {std::string(), near_miss, key.substr(1), key + "0"}) {
        testing::internal::CaptureStderr();
        auto out = call("known", wrong, "main", true);
        std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(out.accepted) << wrong;
        EXPECT_FALSE(out.answer.has_value()) << wrong;
        EXPECT_EQ(printed, "[kova-ipc] dropped a call of known with a wrong invoke key\n");
    }
}

// Arguments are read only once the key and the caller passed; what cannot be read safely is an
// error, never a crash and never an empty object.
TEST(Arguments, AreBoundedAndReadOnlyForAnAcceptedCaller) {
    const std::string key = kova::framework::invoke_key::current();
    // 100,000 levels would exhaust the stack of a parser that calls itself for each level, so the
    // depth has to be checked before parsing.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    const std::string args_deep = "{\"args\":" + deep + "}";
    struct Case {
        const char* name;
        std::string key;
        bool top;
        std::string args;
        std::optional<std::string> answer;  // nullopt: refused without an answer
    };
    // Empty text counts as no arguments and the command still runs. The 127 nested arrays of the
    // last case stay within the limit of 128 levels.
    const Case cases[] = {
        {"deep_without_key", "", true, args_deep, std::nullopt},
        {"deep_from_foreign_frame", key, false, args_deep, "error: Command known not allowed by ACL"},
        {"deep_with_key", key, true, args_deep,
         "error: invalid args for command `known`: JSON nested deeper than 128 levels"},
        {"malformed", key, true, "{\"sql\": ", "error: invalid args for command `known`: invalid JSON: "},
        {"empty_is_no_arguments", key, true, "", "\"ran for main\""},
        {"just_deep_enough", key, true, std::string(127, '[') + std::string(127, ']'), "\"ran for main\""},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        auto out = call("known", c.key, "main", c.top, c.args);
        // Ends the capture and drops the text, which keeps the line about a wrong key out of the
        // test output.
        testing::internal::GetCapturedStderr();
        // An expected answer, even an error, implies acceptance; only a case without one is
        // dropped.
        EXPECT_EQ(out.accepted, c.answer.has_value()) << c.name;
        if (!c.answer) {
            EXPECT_FALSE(out.answer.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(out.answer.has_value()) << c.name;
        // Only the start is compared, because the parser's own words follow "invalid JSON: ".
        EXPECT_EQ(out.answer->substr(0, c.answer->size()), *c.answer) << c.name;
    }
}

TEST(JsonBounds, RefusesTextsBeyondTheLimits) {
    namespace bounds = kova::framework::json_bounds;
    // At most 3 levels and 16 bytes, small enough to test both edges by hand.
    const bounds::Limits small{3, 16};
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> broken;
    };
    // Depth counts open levels, not brackets: "[[[]],[[]],[[]]]" opens seven arrays but never more
    // than three at once. Brackets within a string do not count, even after an escaped quote. The
    // quotes count as bytes, so 14 characters make 16 bytes and 15 make 17.
    const Case cases[] = {
        {"three_levels", "[{\"a\":[1]}]", std::nullopt},
        {"four_levels", "[{\"a\":[[]]}]", "JSON nested deeper than 3 levels"},
        {"brackets_in_strings", "[\"[[[[\\\"{{{{\"]", std::nullopt},
        {"siblings_do_not_add_up", "[[[]],[[]],[[]]]", std::nullopt},
        {"sixteen_bytes", "\"0123456789abcd\"", std::nullopt},
        {"seventeen_bytes", "\"0123456789abcde\"", "JSON text larger than 16 bytes"},
    };
    for (const auto& c : cases) EXPECT_EQ(bounds::check(c.text, small), c.broken) << c.name;
    // rfind with position 0 tests only for a prefix.
    EXPECT_EQ(bounds::parse("[1,", small).error().rfind("invalid JSON: ", 0), 0u);
    EXPECT_EQ(bounds::parse("{\"a\":[1]}", small)->dump(), "{\"a\":[1]}");
}

TEST(WrongKeyLines, AreFewForAFloodAndNeverCarryRawBytes) {
    const std::string flood_name = std::string("evil\n\x1b[31m") + std::string(200, 'x');
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20'000; ++i) call(flood_name, "wrong", "main", true);
    std::string printed = testing::internal::GetCapturedStderr();
    // One line per call would make 20,000. The bound is loose because a slow machine spreads the
    // flood over more periods of the rate budget.
    EXPECT_LT(std::count(printed.begin(), printed.end(), '\n'), 200);  // a handful of lines a second
    // A raw escape byte could restyle the terminal, and a raw line break could fake a log line of
    // its own.
    EXPECT_EQ(printed.find('\x1b'), std::string::npos);
    EXPECT_EQ(printed.find("evil\n"), std::string::npos);
}

TEST(WrongKeyLines, NameTheCommandInPrintableText) {
    // Escaping works on bytes, so one three-byte character becomes three escapes. The backslash is
    // escaped as well, or a name could imitate an escape. Of 70 characters 64 are kept, followed
    // by dots.
    const std::pair<std::string, std::string> cases[] = {
        {"plugin:app|name", "plugin:app|name"},
        {"a\nb\x1b[0m\\", "a\\x0ab\\x1b[0m\\x5c"},
        {"\xe4\xb8\xad", "\\xe4\\xb8\\xad"},
        {std::string(70, 'y'), std::string(64, 'y') + "..."},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(kova::framework::ipc::printable_name(name), want) << name;
}

TEST(RateBudget, GrantsABurstPerPeriodAndCountsWhatItHeldBack) {
    using Clock = kova::framework::RateBudget::Clock;
    // Two grants in each period of one second.
    kova::framework::RateBudget budget{2, std::chrono::seconds(1)};
    const Clock::time_point t0{};
    struct Step {
        int ms;
        bool granted;
        std::size_t held_back;
    };
    // The calls at 0 and 10 ms use up the first period, so those at 20 and 999 are held back. At
    // 1000 a new period opens and reports these 2, and the count starts again: 1001 reports 0,
    // 1002 is held back, and 5000 reports that 1.
    const Step steps[] = {{0, true, 0},   {10, true, 0},   {20, false, 0}, {999, false, 0},
                          {1000, true, 2}, {1001, true, 0}, {1002, false, 0}, {5000, true, 1}};
    for (const auto& step : steps) {
        std::size_t held_back = 0;
        EXPECT_EQ(budget.take(t0 + std::chrono::milliseconds(step.ms), held_back), step.granted) << step.ms;
        // The count is compared only on a grant, the moment when it is reported.
        if (step.granted) {
            EXPECT_EQ(held_back, step.held_back) << step.ms;
        }
    }
}

TEST(InvokeKey, IsSixteenRandomBytesFixedForTheRun) {
    const std::string& key = kova::framework::invoke_key::current();
    // Sixteen bytes at two hex digits each.
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    // Comparing addresses shows that both calls return the same stored string and not equal
    // copies.
    EXPECT_EQ(&key, &kova::framework::invoke_key::current());
}

TEST(InvokeKey, MatchesOnlyTheWholeKey) {
    using kova::framework::invoke_key::matches;
    // The second key differs only in its last digit, so a comparison that stops early would fail.
    // A key cut short and one with a digit added must fail too, though they agree as far as the
    // shorter one goes.
    const std::pair<const char*, bool> cases[] = {
        {"00112233445566778899aabbccddeeff", true}, {"00112233445566778899aabbccddeefe", false},
        {"00112233445566778899aabbccddeef", false}, {"00112233445566778899aabbccddeeff0", false},
        {"", false},
    };
    for (const auto& [given, want] : cases)
        EXPECT_EQ(matches("00112233445566778899aabbccddeeff", given), want) << given;
}

}  // namespace
