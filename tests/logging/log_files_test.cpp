/*
 * Checks what logging leaves on disk. A test points the logger at a temporary folder with attach,
 * sends records through info, warn, error, write or log_frontend, and reads app.log back to
 * compare text, sizes and modes. The logging calls take no folder, so attach has to come before
 * them and decides where they land. Files written before attach stand for an earlier run, which is
 * how the size rule and the ".1" generation are reached.
 */
#include "logging/commands.hpp"
#include "logging/logging.hpp"
#include "temp_dir_support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace kova::logging {
namespace {

using kova::testing::read_file;
using kova::testing::TempDir;
using kova::testing::write_file;

const char* const kFiles[] = {"app.log"};

// getline drops the line feed and a final one adds no empty entry, so "a\nb\n" gives two lines and
// an empty file gives none.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The mask drops the file type bits and keeps the permission bits, so a private file compares
// equal to 0600. The struct starts zeroed, so a path that is not there does not pass for a private
// one.
unsigned mode_of(const std::filesystem::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// kept says whether the old bytes stay in app.log at attach or move to app.log.1.
struct SizeCase {
    std::size_t existing_bytes;
    bool kept;
};

class SizeRuleAtAttach : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeRuleAtAttach, KeepsSmallFilesAndRestartsLargerOnes) {
    TempDir dir;
    const std::string old(GetParam().existing_bytes, 'x');
    for (const char* name : kFiles) write_file(dir.path() / name, old);

    ASSERT_TRUE(attach(dir.path()).ok());
    info("app_lib", "after attach");

    for (const char* name : kFiles) {
        std::string text = read_file(dir.path() / name);
        const std::string tail = "[app_lib][INFO] after attach\n";
        // Has to hold before the next line, where the unsigned subtraction would wrap on a text
        // shorter than the tail.
        ASSERT_GE(text.size(), tail.size()) << name;
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << name;
        // "[2026-12-14]" is 12 bytes and "[18:57:01]" is 10, hence 22. With the 29 bytes of the
        // tail one record takes 51.
        const std::size_t new_bytes = 22 + tail.size();  // "[date][time]" then the tail
        // The exact total shows that attach adds no text of its own: 40,000 old bytes give 40,051,
        // while 40,001 old bytes leave just 51.
        EXPECT_EQ(text.size(), (GetParam().kept ? old.size() : 0) + new_bytes) << name;
        // A restarted file is kept whole as the previous generation; a kept one leaves none.
        const auto previous = dir.path() / (std::string(name) + ".1");
        if (GetParam().kept)
            EXPECT_FALSE(std::filesystem::exists(previous)) << name;
        else
            EXPECT_EQ(read_file(previous), old) << name;
    }
}

TEST(LogFiles, OnlyOnePreviousGenerationIsKept) {
    TempDir dir;
    // Two older generations are in place before attach. The 40,001 bytes of app.log are one over
    // the limit, so they replace this text in app.log.1 and it is gone for good.
    write_file(dir.path() / "app.log.1", "the run before last\n");
    write_file(dir.path() / "app.log", std::string(40'001, 'y'));
    ASSERT_TRUE(attach(dir.path()).ok());
    EXPECT_EQ(read_file(dir.path() / "app.log.1"), std::string(40'001, 'y'));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "app.log.2"));
    // The moved file has to be private as well, not just the fresh app.log.
    EXPECT_EQ(mode_of(dir.path() / "app.log.1"), 0600u);
}

// The limit is inclusive: 40,000 bytes are kept and 40,001 are moved away. An empty file counts as
// small, so it leaves no ".1" behind.
INSTANTIATE_TEST_SUITE_P(Table, SizeRuleAtAttach,
                         ::testing::Values(SizeCase{0, true}, SizeCase{39'999, true}, SizeCase{40'000, true},
                                           SizeCase{40'001, false}, SizeCase{200'000, false}));

TEST(LogFiles, FolderAndFilesArePrivate) {
    TempDir root;
    // None of these three levels exists yet, so attach has to create the parents too, and the
    // level above the logs folder must also come out as 0700.
    const auto log_dir = root.path() / "data" / "com.kova.desktop" / "logs";
    ASSERT_TRUE(attach(log_dir).ok());
    EXPECT_EQ(mode_of(log_dir), 0700u);
    EXPECT_EQ(mode_of(log_dir.parent_path()), 0700u);
    for (const char* name : kFiles) EXPECT_EQ(mode_of(log_dir / name), 0600u) << name;

    // Files and a folder left open by an earlier run are made private again.
    ::chmod((log_dir / "app.log").c_str(), 0644);
    ::chmod(log_dir.c_str(), 0755);
    // Attaching again to a folder that already exists must tighten the modes, not just set them on
    // creation.
    ASSERT_TRUE(attach(log_dir).ok());
    EXPECT_EQ(mode_of(log_dir), 0700u);
    EXPECT_EQ(mode_of(log_dir / "app.log"), 0600u);
}

TEST(LogFiles, AttachFailsWhenTheFolderCannotBeMade) {
    TempDir root;
    // A regular file in the middle of the path stops folder creation even for root, which a folder
    // without write permission would not.
    write_file(root.path() / "blocker", "a file where the folder should be");
    EXPECT_FALSE(attach(root.path() / "blocker" / "logs").ok());
}

TEST(LogFiles, OneFileGetsTheLinesAndOlderLinesStay) {
    TempDir dir;
    write_file(dir.path() / "app.log", "earlier run\n");
    ASSERT_TRUE(attach(dir.path()).ok());
    error("app_lib", "one");
    // Debug and Trace lie below what the file accepts, so these two calls must add nothing to the
    // count of lines below.
    write(Level::Debug, "app_lib", "dropped");
    write(Level::Trace, "app_lib", "dropped");
    warn("app_lib", "two\ncontinued");
    const std::string app = read_file(dir.path() / "app.log");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files.push_back(entry.path().filename());
    // The earlier text is far below the size limit, so no ".1" may appear beside app.log.
    EXPECT_EQ(files, std::vector<std::string>{"app.log"});
    auto lines = lines_of(app);
    // One old line, one for the error and two for the warning, whose message holds a line feed.
    // The assert also guards the indexing that follows.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "earlier run");
    EXPECT_TRUE(lines[1].ends_with("[app_lib][ERROR] one")) << lines[1];
    EXPECT_TRUE(lines[2].ends_with("[app_lib][WARN] two")) << lines[2];
    EXPECT_EQ(lines[3], "continued");
}

TEST(LogFiles, StampIsUtcUnderANonUtcTimeZone) {
    TempDir dir;
    ASSERT_TRUE(attach(dir.path()).ok());
    ::setenv("TZ", "Asia/Taipei", 1);
    ::tzset();
    // The record's stamp is not known in advance, so it is held between two stamps taken around
    // the call. The fields are zero-padded and run from year to second, so comparing strings
    // compares times. A stamp in Taipei time would be eight hours past the upper bound. That
    // format_record itself uses UTC is checked by RecordClock in record_test.cpp.
    const auto before = format_record(Level::Info, "t", "", std::chrono::system_clock::now()).substr(0, 22);
    info("app_lib", "now");
    const auto after = format_record(Level::Info, "t", "", std::chrono::system_clock::now()).substr(0, 22);
    ::unsetenv("TZ");
    ::tzset();
    const std::string stamp = read_file(dir.path() / "app.log").substr(0, 22);
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
}

// An absent timestamp puts "[frontend]" before the message; a present one puts its number there.
struct FrontendCase {
    const char* level;
    std::optional<std::int64_t> timestamp;
    const char* expected_suffix;  // nullptr: nothing written
};

class FrontendLevels : public ::testing::TestWithParam<FrontendCase> {};

TEST_P(FrontendLevels, MapLevelAndPrefix) {
    TempDir dir;
    ASSERT_TRUE(attach(dir.path()).ok());
    const FrontendCase& c = GetParam();
    auto answer = log_frontend(c.level, "hello page", c.timestamp);
    ASSERT_TRUE(answer.ok());
    EXPECT_TRUE(answer->is_null());
    const std::string text = read_file(dir.path() / "app.log");
    if (c.expected_suffix == nullptr) {
        EXPECT_EQ(text, "");
    } else {
        auto lines = lines_of(text);
        ASSERT_EQ(lines.size(), 1u) << text;
        // Just the end of the line is compared, because the date and time in front vary from run
        // to run.
        EXPECT_TRUE(lines[0].ends_with(c.expected_suffix)) << lines[0];
    }
}

// Level names match in upper, lower or mixed case. Names without a level of their own here,
// "trace" and "log" among them, are written as INFO, while debug is dropped even with a timestamp.
// The 0 and -5 rows show that zero is not taken for an absent timestamp and that negative numbers
// are printed as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, FrontendLevels,
    ::testing::Values(
        FrontendCase{"WARN", std::nullopt, "[app_lib::logging][WARN] [frontend] hello page"},
        FrontendCase{"error", std::nullopt, "[app_lib::logging][ERROR] [frontend] hello page"},
        FrontendCase{"Error", 1765738621000, "[app_lib::logging][ERROR] [1765738621000] hello page"},
        FrontendCase{"info", 0, "[app_lib::logging][INFO] [0] hello page"},
        FrontendCase{"info", -5, "[app_lib::logging][INFO] [-5] hello page"},
        FrontendCase{"trace", std::nullopt, "[app_lib::logging][INFO] [frontend] hello page"},
        FrontendCase{"log", std::nullopt, "[app_lib::logging][INFO] [frontend] hello page"},
        FrontendCase{"whatever", std::nullopt, "[app_lib::logging][INFO] [frontend] hello page"},
        FrontendCase{"Debug", std::nullopt, nullptr},
        FrontendCase{"debug", 42, nullptr}));

TEST(LogFiles, RecordsFromManyThreadsStayWhole) {
    TempDir dir;
    ASSERT_TRUE(attach(dir.path()).ok());
    // 800 records of about 3 KB come to some 2.4 MB, far over the 40,000-byte limit. All of them
    // are expected in app.log, so the size rule must not act between attaches. The thread number
    // has to stay a single digit for the prefix check below.
    constexpr int kThreads = 8, kRecords = 100;
    const std::string body(3000, 'b');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // t is captured by value because the loop goes on changing it; body is captured by
            // reference and lives until the joins are done.
            for (int i = 0; i < kRecords; ++i) info("worker", "t" + std::to_string(t) + " " + body);
        });
    for (auto& thread : threads) thread.join();
    const std::regex prefix(R"(\[\d{4}-\d\d-\d\d\]\[\d\d:\d\d:\d\d\]\[worker\]\[INFO\] t\d )");
    auto lines = lines_of(read_file(dir.path() / "app.log"));
    ASSERT_EQ(lines.size(), std::size_t(kThreads * kRecords));
    for (const auto& line : lines) {
        // 22 bytes of date and time, 8 of "[worker]", 6 of "[INFO]", a space and 3 of "t0 " make
        // 40. Two records mixed into one line would break this length.
        ASSERT_EQ(line.size(), 40 + body.size()) << line.substr(0, 80);
        ASSERT_TRUE(std::regex_match(line.substr(0, 40), prefix)) << line.substr(0, 80);
        ASSERT_TRUE(line.ends_with(body));
    }
}

}  // namespace
}  // namespace kova::logging
