// Notifications against a stand-in notification service on a private session bus.
#include "child_process_support.hpp"
#include "logging/logging.hpp"
#include "native/notification/notification.hpp"
#include "platform/notifications.hpp"
#include "temp_dir_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace kova {
namespace {

using testing::ChildProcess;

// One private bus and one stand-in service per test program: the notification client connects
// once per process.
class Peers : public ::testing::Environment {
public:
    // The order matters. Reading the bus's first line waits until it has an address, which must be
    // in the environment before the service or the notification client connects. The ready line
    // then holds the tests back until the service can take commands.
    void SetUp() override {
        bus_ = std::make_unique<ChildProcess>(std::vector<std::string>{
            "dbus-daemon", "--config-file=" KOVA_TEST_DIR "/test-bus.conf", "--nofork", "--print-address=1"});
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->read_line().c_str(), 1);
        service_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", KOVA_TEST_DIR "/fake_notification_server.py"});
        ASSERT_EQ(service_->read_line(), R"({"ready": true})");
    }
    // The service goes first because it is connected to the bus.
    void TearDown() override {
        service_.reset();
        bus_.reset();
    }
    // One command line gets one answer line. The answer has to be read even when the caller
    // ignores it, or the next ask would take it for its own. Waiting for it also means the service
    // has handled the command before the test goes on.
    static Json ask(const Json& command) {
        service_->write_line(command.dump());
        return Json::parse(service_->read_line());
    }

private:
    // Static so that ask can be called without the Peers object, which googletest holds.
    static inline std::unique_ptr<ChildProcess> bus_;
    static inline std::unique_ptr<ChildProcess> service_;
};

// Initialised before main, so the environment is registered before the tests run. Googletest takes
// ownership and deletes the object.
const auto* const kPeers = ::testing::AddGlobalTestEnvironment(new Peers);

// Collects the answers a notification's waiter receives.
class Answers {
public:
    // The handler keeps a pointer to this object, so the Answers has to outlive any call to it.
    // The lock lets the call come from another thread while the test waits.
    platform::notifications::ActionHandler handler() {
        return [this](const std::string& action) {
            std::lock_guard guard(lock_);
            actions_.push_back(action);
            changed_.notify_all();
        };
    }
    // Returns a copy as soon as count answers are in, or after 30 seconds with whatever has
    // arrived, so a lost signal fails the comparison and does not hang the test. A count of 0 is
    // met at once and gives a snapshot.
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock guard(lock_);
        changed_.wait_for(guard, std::chrono::seconds(30), [&] { return actions_.size() >= count; });
        return actions_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> actions_;
};

platform::notifications::Notification sample(const std::string& body = "body") {
    return {"KovaDesktop", "com.kova.desktop", "summary", body, "default", "打開"};
}

// Shows a notification and answers the id the service gave it.
int show(Answers& answers) {
    // The id is read back from the service as that of the last notification it saw, so nothing
    // else may be shown between the two calls.
    auto shown = platform::notifications::show(sample(), answers.handler());
    EXPECT_TRUE(shown.ok()) << shown.error();
    return Peers::ask({{"cmd", "last"}})["id"].get<int>();
}

// The list stays in the shared service until it is set again. Tests that change it therefore
// restore actions, body and body-markup when they finish.
void set_caps(const std::vector<std::string>& caps) { Peers::ask({{"cmd", "caps"}, {"caps", caps}}); }

TEST(NotificationService, NotifyCarriesTheNormalisedPayload) {
    auto answer = native::notification::show_message_notification(
        Json::parse(R"({"title":"  <b>Amy</b> ","body":" a & b < c ","roomId":" r1 ","messageId":""})"));
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer->is_null());
    Json last = Peers::ask({{"cmd", "last"}});
    EXPECT_EQ(last["app_name"], "KovaDesktop");
    // 0 asks for a new notification instead of replacing an earlier one.
    EXPECT_EQ(last["replaces_id"], 0);
    EXPECT_EQ(last["app_icon"], "com.kova.desktop");
    EXPECT_EQ(last["summary"], "<b>Amy</b>");           // the summary is never read as markup
    EXPECT_EQ(last["body"], "a &amp; b &lt; c");         // the service announces body-markup
    // The protocol sends actions as a flat list in which each key is followed by its label.
    EXPECT_EQ(last["actions"], Json::parse(R"(["default","打開"])"));
    // The page plays the message sound, so the server is asked to stay silent.
    EXPECT_EQ(last["hints"], Json::parse(R"({"desktop-entry":"com.kova.desktop","suppress-sound":"1"})"));
    // -1 leaves the display time to the service.
    EXPECT_EQ(last["timeout"], -1);
}

TEST(NotificationService, BodyStaysPlainWhenTheServiceReadsNoMarkup) {
    // Without body-markup an escaped "&amp;" would be shown literally, so the body has to go out
    // as it is. The client must notice the new list even if it has already shown notifications in
    // this process.
    set_caps({"actions", "body"});
    ASSERT_TRUE(native::notification::show_message_notification(Json::parse(R"({"title":"t","body":"a & b"})")).ok());
    EXPECT_EQ(Peers::ask({{"cmd", "last"}})["body"], "a & b");
    set_caps({"actions", "body", "body-markup"});
}

TEST(NotificationService, TheChosenActionReachesTheWaiter) {
    Answers answers;
    int id = show(answers);
    Peers::ask({{"cmd", "invoke"}, {"id", id}, {"action", "default"}});
    EXPECT_EQ(answers.wait_for(1), std::vector<std::string>{"default"});
}

TEST(NotificationService, ForgedAnswersFromAnotherSenderAreIgnored) {
    Answers answers;
    // The forged signal carries this same id, so it can be told from the real one just by its
    // sender.
    int id = show(answers);
    // The forged signals reach the bus before the real one, so they are handled first.
    Peers::ask({{"cmd", "forge"}, {"id", id}, {"action", "forged"}});
    Peers::ask({{"cmd", "invoke"}, {"id", id}, {"action", "default"}});
    // Comparing the whole list matters: a forged answer that got through would stand first in it.
    EXPECT_EQ(answers.wait_for(1), std::vector<std::string>{"default"});
}

TEST(NotificationService, AClosedNotificationGetsNoAnswerAndManyCanWait) {
    Answers closed, waiting, later;
    int closed_id = show(closed);
    // Ten notifications stay open with their handlers waiting, which must not keep the later one
    // from being shown or answered.
    for (int i = 0; i < 10; ++i) show(waiting);  // left unanswered
    Peers::ask({{"cmd", "close"}, {"id", closed_id}});
    // The action comes after the close, when the handler for this id must no longer be called.
    Peers::ask({{"cmd", "invoke"}, {"id", closed_id}, {"action", "default"}});
    int later_id = show(later);
    Peers::ask({{"cmd", "invoke"}, {"id", later_id}, {"action", "default"}});
    // Works as a barrier. Signals from one sender arrive in order, so once the later answer is
    // here, those for the closed id have been delivered before it, and the two snapshots below can
    // be trusted to show stray answers.
    EXPECT_EQ(later.wait_for(1), std::vector<std::string>{"default"});
    EXPECT_TRUE(closed.wait_for(0).empty());
    EXPECT_TRUE(waiting.wait_for(0).empty());
}

// service_present is false when the service gives up its bus name for the duration of the calls.
struct PermissionCase {
    std::vector<std::string> caps;
    bool service_present;
    const char* answer;
};

class Permission : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(Permission, IsGrantedOnlyWhereAServiceWithActionsRuns) {
    set_caps(GetParam().caps);
    if (!GetParam().service_present) Peers::ask({{"cmd", "release"}});
    auto requested = native::notification::request_notification_permission();
    auto state = native::notification::get_notification_permission_state();
    // The name and the capabilities are restored before the first assert, since a failed ASSERT
    // leaves the function and would pass the changed service on to later tests.
    if (!GetParam().service_present) Peers::ask({{"cmd", "own"}});
    set_caps({"actions", "body", "body-markup"});
    ASSERT_TRUE(requested.ok() && state.ok());
    EXPECT_EQ(*requested, GetParam().answer);
    EXPECT_EQ(*state, GetParam().answer);
}

// The last row lists actions but has no service on the bus, so its refusal comes from the absence
// alone.
INSTANTIATE_TEST_SUITE_P(Table, Permission,
                         ::testing::Values(PermissionCase{{"actions", "body"}, true, "granted"},
                                           PermissionCase{{"body", "body-markup"}, true, "denied"},
                                           PermissionCase{{"actions"}, false, "denied"}));

TEST(NotificationService, AShowFailureIsAnsweredAndLogged) {
    testing::TempDir logs;
    // Attached before the failing call so that its error record lands in this test's own folder.
    ASSERT_TRUE(logging::attach(logs.path()).ok());
    Peers::ask({{"cmd", "release"}});
    auto answer = native::notification::show_message_notification(
        Json::parse(R"({"title":"t","body":"b","roomId":" r1 ","messageId":"m2"})"));
    // Taken back before the asserts, for the tests that follow.
    Peers::ask({{"cmd", "own"}});
    ASSERT_FALSE(answer.ok());
    EXPECT_NE(answer.error().find("org.freedesktop.Notifications"), std::string::npos) << answer.error();
    const std::string log = testing::read_file(logs.path() / "app.log");
    // The room id is logged trimmed, " r1 " as "r1", and the line repeats the error text given to
    // the caller.
    EXPECT_NE(log.find("[kova::native::notification][ERROR] [message-notification] phase=show_failed room_id=r1 "
                       "message_id=m2 error=" + answer.error()),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace kova
