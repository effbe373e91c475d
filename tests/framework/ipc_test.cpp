#include "framework/invoke_key.hpp"
#include "framework/ipc.hpp"
#include "framework/page_commands.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

namespace ipc = kova::framework::ipc;
using kova::Json;

void configure() {
    kova::framework::page_commands::set_app_info({"KovaDesktop", "1.0.4"});
    ipc::configure({"default", {"main", "widget"}, {"plugin:app|name", "plugin:tray|new"}},
                   [](const std::string& name, std::string, const std::string& window, ipc::Answer answer) {
                       if (name != "known") return false;
                       answer(Json("ran for " + window));
                       return true;
                   });
}

struct Outcome {
    bool accepted = false;
    std::optional<std::string> answer;  // the value dumped, or "error: <text>"
};

Outcome call(const std::string& command, const std::string& key, std::optional<std::string> window, bool top) {
    configure();
    Outcome out;
    out.accepted = ipc::handle({command, "{}", key}, {window, top}, [&](kova::Result<Json> result) {
        out.answer = result ? result->dump() : "error: " + result.error();
    });
    return out;
}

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
    EXPECT_TRUE(out.accepted);
    ASSERT_TRUE(out.answer.has_value());
    EXPECT_EQ(*out.answer, c.answer);
}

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
    near_miss.back() = near_miss.back() == '0' ? '1' : '0';
    for (const std::string& wrong : {std::string(), near_miss, key.substr(1), key + "0"}) {
        testing::internal::CaptureStderr();
        auto out = call("known", wrong, "main", true);
        std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(out.accepted) << wrong;
        EXPECT_FALSE(out.answer.has_value()) << wrong;
        EXPECT_EQ(printed, "[kova-ipc] dropped a call of known with a wrong invoke key\n");
    }
}

TEST(InvokeKey, IsSixteenRandomBytesFixedForTheRun) {
    const std::string& key = kova::framework::invoke_key::current();
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(&key, &kova::framework::invoke_key::current());
}

TEST(InvokeKey, MatchesOnlyTheWholeKey) {
    using kova::framework::invoke_key::matches;
    const std::pair<const char*, bool> cases[] = {
        {"00112233445566778899aabbccddeeff", true}, {"00112233445566778899aabbccddeefe", false},
        {"00112233445566778899aabbccddeef", false}, {"00112233445566778899aabbccddeeff0", false},
        {"", false},
    };
    for (const auto& [given, want] : cases)
        EXPECT_EQ(matches("00112233445566778899aabbccddeeff", given), want) << given;
}

}  // namespace
