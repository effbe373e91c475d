#include "platform/secret_store.hpp"
#include "framework/executors.hpp"
#include "lib/dispatcher.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

namespace kova::platform {
namespace {

namespace fs = std::filesystem;

// The keyring cases need a private session bus with an unlocked gnome-keyring, which
// scripts/test.d/30-secret-store.sh provides; elsewhere they are skipped.
bool keyring_session() { return std::getenv("KOVA_TEST_KEYRING") != nullptr; }

std::string run_output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::array<char, 256> chunk{};
    while (pipe && std::fgets(chunk.data(), chunk.size(), pipe.get())) out += chunk.data();
    return out;
}

Json call(const char* command, Json args) {
    auto answer = lib::run_command(command, args, lib::Caller{"main"});
    if (!answer.ok()) return Json{{"error", answer.error()}};
    return *answer;
}

class SecretStoreWithKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        if (!keyring_session()) GTEST_SKIP() << "needs the private keyring session of scripts/test.d/30-secret-store.sh";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(SecretStoreWithKeyring, RoundTripWithAPersistentKey) {
    const std::string token = "eyJhbGciOiJIUzI1NiJ9.token-\xE6\x9D\xAF";
    Json sealed = call("seal_secret", Json{{"plaintext", token}});
    ASSERT_FALSE(sealed.contains("error")) << sealed.dump();
    EXPECT_EQ(sealed["persistent"], true);
    std::string text = sealed["sealed"];
    EXPECT_TRUE(text.starts_with("v1."));
    EXPECT_EQ(text.find("token"), std::string::npos);
    EXPECT_EQ(call("open_secret", Json{{"sealed", text}}), Json(token));
    // Sealing twice gives two different texts (fresh nonce), both opening to the same secret.
    Json again = call("seal_secret", Json{{"plaintext", token}});
    EXPECT_NE(again["sealed"], sealed["sealed"]);
    EXPECT_EQ(call("open_secret", Json{{"sealed", again["sealed"]}}), Json(token));
    EXPECT_EQ(call("open_secret", Json{{"sealed", call("seal_secret", Json{{"plaintext", ""}})["sealed"]}}), Json(""));
}

TEST_F(SecretStoreWithKeyring, SecretToolFindsTheKey) {
    ASSERT_TRUE(seal_secret("x").ok());
    std::string stored = run_output("secret-tool lookup application com.kova.desktop purpose secret-sealing-key");
    gsize size = 0;
    std::unique_ptr<guchar, decltype(&g_free)> key(g_base64_decode(stored.c_str(), &size), g_free);
    EXPECT_EQ(size, 32u) << "stored key text: " << stored.size() << " characters";
}

TEST_F(SecretStoreWithKeyring, AnotherRunOpensWithTheStoredKey) {
    auto sealed = seal_secret("survives restarts");
    ASSERT_TRUE(sealed.ok()) << sealed.error();
    // A fresh process reads the key back from the Secret Service.
    EXPECT_EXIT(
        {
            auto opened = open_secret(sealed->sealed);
            std::exit(opened.ok() && *opened == "survives restarts" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The prompt cases need the keyring session of scripts/test.d/30-secret-store.sh that runs on a private
// X display, where gnome-keyring shows its own prompter; its throwaway password comes in the environment.
const char* keyring_password() { return std::getenv("KOVA_TEST_KEYRING_PASSWORD"); }

std::string read_all(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A run with the keyring locked at its start: the seal goes through the command table as the page's
// does, while this thread runs the default main loop; the prompt, once shown, is left up a few seconds
// while the loop goes on turning, then `answer` (an xdotool command line) answers it.
struct LockedRun {
    std::optional<Json> sealed;  // the seal's answer
    bool opens = false;          // the sealed text opens again
    bool loop_ran_during_prompt = false;
    std::string log;             // what the program logged
};

LockedRun seal_with_the_keyring_locked(const std::string& answer) {
    const std::string secret = "token-never-in-the-log";
    fs::path log_file = fs::temp_directory_path() / ("kova-secret-log-" + std::to_string(getpid()));
    std::fflush(stdout);
    int saved_stdout = dup(STDOUT_FILENO);
    std::unique_ptr<FILE, int (*)(FILE*)> log(std::fopen(log_file.c_str(), "w"), std::fclose);
    dup2(fileno(log.get()), STDOUT_FILENO);

    run_output("dbus-send --session --print-reply --dest=org.freedesktop.secrets /org/freedesktop/secrets "
               "org.freedesktop.Secret.Service.Lock array:objpath:/org/freedesktop/secrets/collection/login");
    LockedRun run;
    std::atomic<int> turns{0};
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    guint ticker = g_timeout_add(10, [](gpointer count) -> gboolean { ++*static_cast<std::atomic<int>*>(count); return G_SOURCE_CONTINUE; }, &turns);

    std::thread answerer([&] {
        run_output("xdotool search --sync --onlyvisible --name Unlock");
        const int shown_at = turns.load();
        const auto shown = std::chrono::steady_clock::now();
        // The user takes longer than the program waits for the service itself to answer.
        while ((turns.load() < shown_at + 5 || std::chrono::steady_clock::now() - shown < std::chrono::seconds(4)) &&
               std::chrono::steady_clock::now() - shown < std::chrono::seconds(60))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        run.loop_ran_during_prompt = turns.load() >= shown_at + 5;
        run_output(answer);
    });
    Result<Json> reply = error("no answer");
    EXPECT_TRUE(lib::dispatch("seal_secret", Json{{"plaintext", secret}}.dump(), {"main"}, [&](Result<Json> answer_of_seal) {
        reply = std::move(answer_of_seal);
        g_idle_add([](gpointer l) -> gboolean { g_main_loop_quit(static_cast<GMainLoop*>(l)); return G_SOURCE_REMOVE; }, loop);
    }));
    g_main_loop_run(loop);
    answerer.join();
    g_source_remove(ticker);
    g_main_loop_unref(loop);
    if (reply.ok()) {
        run.sealed = *reply;
        run.opens = call("open_secret", Json{{"sealed", reply->value("sealed", "")}}) == Json(secret);
    }
    framework::shutdown_executors();  // before the child's exit, which would end the pool's threads unjoined

    std::fflush(stdout);
    dup2(saved_stdout, STDOUT_FILENO);
    close(saved_stdout);
    log.reset();
    run.log = read_all(log_file);
    fs::remove(log_file);
    EXPECT_EQ(run.log.find(secret), std::string::npos) << "the secret reached the log";
    return run;
}

class SecretStoreWithLockedKeyring : public ::testing::Test {
protected:
    void SetUp() override {
        if (keyring_password() == nullptr) GTEST_SKIP() << "needs the prompting keyring session of scripts/test.d/30-secret-store.sh";
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

// Each case runs in a child of its own: the key is decided once per process.
TEST_F(SecretStoreWithLockedKeyring, ThePromptUnlocksItAndTheKeyPersists) {
    EXPECT_EXIT(
        {
            auto run = seal_with_the_keyring_locked(std::string("xdotool type --delay 30 -- '") + keyring_password() + "' && xdotool key Return");
            bool persistent = run.sealed && run.sealed->value("persistent", false);
            bool logged = run.log.find("keyring=locked action=unlock_prompt") != std::string::npos &&
                          run.log.find("memory_only") == std::string::npos;
            std::fprintf(stderr, "persistent=%d opens=%d loop=%d log:\n%s", persistent, run.opens, run.loop_ran_during_prompt, run.log.c_str());
            std::exit(persistent && run.opens && run.loop_ran_during_prompt && logged && !::testing::Test::HasFailure() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The key the prompt let in is the one in the keyring: a later run (keyring open) opens with it.
    EXPECT_EQ(run_output("secret-tool lookup application com.kova.desktop purpose secret-sealing-key").empty(), false);
}

TEST_F(SecretStoreWithLockedKeyring, ADismissedPromptLeavesAMemoryKeyAndSaysSo) {
    EXPECT_EXIT(
        {
            auto run = seal_with_the_keyring_locked("xdotool key Escape");
            bool memory_only = run.sealed && !run.sealed->value("persistent", true);
            bool logged = run.log.find("phase=load_key keyring=locked prompt=dismissed key=memory_only") != std::string::npos;
            std::fprintf(stderr, "memory_only=%d opens=%d loop=%d log:\n%s", memory_only, run.opens, run.loop_ran_during_prompt, run.log.c_str());
            std::exit(memory_only && run.opens && run.loop_ran_during_prompt && logged && !::testing::Test::HasFailure() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

struct Tamper {
    const char* what;
    std::string (*change)(std::string);
};

std::string flip_byte(std::string sealed, std::size_t at) {
    gsize size = 0;
    std::unique_ptr<guchar, decltype(&g_free)> box(g_base64_decode(sealed.c_str() + 3, &size), g_free);
    box.get()[at % size] ^= 0x01;
    std::unique_ptr<gchar, decltype(&g_free)> text(g_base64_encode(box.get(), size), g_free);
    return "v1." + std::string(text.get());
}

const Tamper kTampers[] = {
    {"nonce byte", [](std::string s) { return flip_byte(std::move(s), 0); }},
    {"ciphertext byte", [](std::string s) { return flip_byte(std::move(s), 14); }},
    {"tag byte", [](std::string s) { return flip_byte(std::move(s), static_cast<std::size_t>(-1)); }},
    {"cut short", [](std::string s) { return s.substr(0, s.size() - 8); }},
    {"other version", [](std::string s) { return "v2." + s.substr(3); }},
    {"not base64", [](std::string s) { return s.substr(0, 3) + "!!!!" + s.substr(7); }},
    {"empty", [](std::string) { return std::string(); }},
};

TEST_F(SecretStoreWithKeyring, TamperedTextIsRefused) {
    auto sealed = seal_secret("a session token of some length");
    ASSERT_TRUE(sealed.ok()) << sealed.error();
    for (const auto& tamper : kTampers) {
        auto opened = open_secret(tamper.change(sealed->sealed));
        EXPECT_FALSE(opened.ok()) << tamper.what;
        if (!opened.ok()) {
            EXPECT_TRUE(opened.error() == "Sealed secret cannot be opened with this device's key" ||
                        opened.error() == "Sealed secret is malformed")
                << tamper.what << ": " << opened.error();
        }
    }
}

// Without any bus: the key stays in memory, the answers say so, and nothing reaches the disk.
TEST(SecretStoreWithoutBus, KeepsTheKeyInMemoryAndSaysSo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            fs::path home = fs::temp_directory_path() / ("kova-secret-" + std::to_string(getpid()));
            fs::create_directories(home);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
            setenv("DBUS_SESSION_BUS_ADDRESS", (std::string("unix:path=") + (home / "no-bus").string()).c_str(), 1);
            unsetenv("DISPLAY");
            dup2(STDERR_FILENO, STDOUT_FILENO);  // the log, for the pattern below
            Json sealed = call("seal_secret", Json{{"plaintext", "token"}});
            bool memory_only = sealed.value("persistent", true) == false;
            bool opens = call("open_secret", Json{{"sealed", sealed.value("sealed", "")}}) == Json("token");
            bool disk_untouched = fs::is_empty(home);
            fs::remove_all(home);
            std::exit(memory_only && opens && disk_untouched ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "phase=load_key secret_service=unavailable key=memory_only reason=connect failed");
}

TEST(SecretStoreWithoutBus, AnotherRunCannotOpenWhatAMemoryKeySealed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each child re-runs this body; the environment carries the parent's file name to it.
    if (std::getenv("KOVA_TEST_HANDOVER") == nullptr)
        setenv("KOVA_TEST_HANDOVER", (fs::temp_directory_path() / ("kova-sealed-" + std::to_string(getpid()))).c_str(), 1);
    const fs::path handover = std::getenv("KOVA_TEST_HANDOVER");
    auto without_bus = [] {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kova-no-bus", 1);
        unsetenv("DISPLAY");
    };
    // Two separate runs, each with its own memory-only key.
    EXPECT_EXIT(
        {
            without_bus();
            auto sealed = seal_secret("token");
            std::ofstream(handover) << (sealed.ok() ? sealed->sealed : "");
            std::exit(sealed.ok() && !sealed->persistent ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            without_bus();
            std::string sealed;
            std::ifstream(handover) >> sealed;
            auto opened = open_secret(sealed);
            std::exit(!opened.ok() && opened.error() == "Sealed secret cannot be opened with this device's key" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    fs::remove(handover);
}

TEST(SecretStoreCommands, ReadTheirArguments) {
    EXPECT_EQ(call("seal_secret", Json::object())["error"],
              "invalid args `plaintext` for command `seal_secret`: command seal_secret missing required key plaintext");
    EXPECT_EQ(call("open_secret", Json{{"sealed", 5}})["error"],
              "invalid args `sealed` for command `open_secret`: invalid type: integer `5`, expected a string");
}

}  // namespace
}  // namespace kova::platform
