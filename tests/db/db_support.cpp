/*
 * Gives tests a throwaway home folder and drives the sqlite3 shell as a child process, so database
 * files can be built and inspected without the code under test. SQL text is first saved to a
 * scratch script, while fixtures are used in place; both then take the same route, with standard
 * input and output redirected to files. Shell failures are recorded as non-fatal expectations, so
 * a helper still returns and the calling test goes on.
 */
#include "db_support.hpp"

#include <gtest/gtest.h>

#include "framework/paths.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace kova::db::testing {
namespace {

std::string read_all(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Runs `sqlite3 -batch <db>` with `input_file` as standard input; answers its standard output.
std::string run_cli(const std::filesystem::path& db, const std::filesystem::path& input_file) {
    // The process id keeps test programs running side by side apart, and the random number
    // separates calls within one process.
    const auto output_file = std::filesystem::temp_directory_path() /
                             ("kova-cli-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()) + ".out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input_file.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string db_arg = db.string();
    char* argv[] = {const_cast<char*>("sqlite3"), const_cast<char*>("-batch"), db_arg.data(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start sqlite3";
    int status = 0;
    // Without a child there is nothing to wait for; status then stays 0, which reads as a clean
    // exit, so only the check above reports the failure.
    if (spawned == 0) ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "sqlite3 failed on " << db;
    std::string output = read_all(output_file);
    std::filesystem::remove(output_file);
    return output;
}

}  // namespace

TempDataHome::TempDataHome() {
    // Memory-backed when available: new files sync every schema statement, which is slow on
    // the shared disks of the test machines.
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (base / "kova-db-test-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
}

TempDataHome::~TempDataHome() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TempDataHome::data_dir() const { return *framework::app_data_dir(); }

std::string sqlite_cli(const std::filesystem::path& file, std::string_view sql) {
    const auto script = std::filesystem::temp_directory_path() /
                        ("kova-cli-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()) + ".sql");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // script before the shell opens it.
    std::ofstream(script, std::ios::binary) << sql;
    std::string output = run_cli(file, script);
    std::filesystem::remove(script);
    return output;
}

void build_fixture(const std::filesystem::path& file, std::string_view fixture_name) {
    // SQLite creates a missing database file but not its missing parent folders.
    std::filesystem::create_directories(file.parent_path());
    run_cli(file, std::filesystem::path(KOVA_TEST_DIR) / "fixtures" / fixture_name);
}

std::string hex_of(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes from 0x80 up still give table indexes of 0 to 15: 0xC3 yields 12 and
    // 3, written C3.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string file_bytes(const std::filesystem::path& file) { return read_all(file); }

}  // namespace kova::db::testing
