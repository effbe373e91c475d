#include "bus_support.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace kova::test {

Child spawn(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    return {pid, fdopen(fds[0], "r")};
}

std::string read_line(Child& child) {
    char buffer[65536];
    if (child.out == nullptr || std::fgets(buffer, sizeof buffer, child.out) == nullptr) return "";
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
}

void stop(Child& child) {
    if (child.pid > 0) {
        kill(child.pid, SIGTERM);
        waitpid(child.pid, nullptr, 0);
    }
    if (child.out != nullptr) std::fclose(child.out);
    child = {};
}

void pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {}
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string run_pumping(const std::vector<std::string>& argv) {
    Child child = spawn(argv);
    auto output = std::async(std::launch::async, [&child] {
        std::string all, line;
        while (!(line = read_line(child)).empty()) all += line + "\n";
        return all;
    });
    while (output.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        while (g_main_context_iteration(nullptr, FALSE)) {}
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int status = 0;
    waitpid(child.pid, &status, 0);
    std::fclose(child.out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv.back() << " failed";
    return output.get();
}

std::string helper(const char* name) { return std::string(KOVA_TEST_DIR) + "/" + name; }

namespace {

// Starts a private dbus-daemon and a fake StatusNotifierWatcher before any test touches the bus.
class PrivateBus : public ::testing::Environment {
public:
    void SetUp() override {
        daemon_ = spawn({"dbus-daemon", "--session", "--nofork", "--print-address=1"});
        const std::string address = read_line(daemon_);
        ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        watcher_ = spawn({"/usr/bin/python3", helper("fake_watcher.py")});
        ASSERT_EQ(read_line(watcher_), "ready");
    }
    void TearDown() override {
        stop(watcher_);
        stop(daemon_);
    }

private:
    Child daemon_;
    Child watcher_;
};

const auto* const kBus = ::testing::AddGlobalTestEnvironment(new PrivateBus);

}  // namespace
}  // namespace kova::test
