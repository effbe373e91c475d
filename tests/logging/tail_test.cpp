/*
 * Checks reading the end of the log at two levels. read_tail takes a path and a line count and is
 * run on small files with awkward line endings, invalid bytes and very long lines. read_log_tail
 * finds app.log through the environment, applies the default and the cap to the count, and answers
 * a JSON string. Its tests therefore set HOME and XDG_DATA_HOME first, in the fixture.
 */
#include "logging/commands.hpp"
#include "temp_dir_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kova::logging {
namespace {

using kova::testing::TempDir;
using kova::testing::write_file;

// name becomes the test's suffix in the table below, so it has to be unique and made of letters,
// digits and underscores.
struct TailCase {
    const char* name;
    std::string content;
    std::size_t count;
    std::string expected;
};

class TailOfFile : public ::testing::TestWithParam<TailCase> {};

TEST_P(TailOfFile, KeepsTheLastLinesWithBareLineFeeds) {
    TempDir dir;
    write_file(dir.path() / "app.log", GetParam().content);
    auto tail = read_tail(dir.path() / "app.log", GetParam().count);
    ASSERT_TRUE(tail.ok()) << tail.error();
    EXPECT_EQ(*tail, GetParam().expected);
}

// Each line is its number, width dots and the given ending: a count of 2 with "\n" and width 3
// gives "1...\n2...\n".
std::string numbered_lines(int count, const std::string& end, std::size_t width = 0) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += std::to_string(i) + std::string(width, '.') + end;
    return text;
}

// The result has no final line break, and a carriage return is dropped just when a line feed
// follows it. Empty lines count as lines: "a\n\n\nb\n" holds "a", "", "" and "b", so the last
// three join to "\n\nb".
INSTANTIATE_TEST_SUITE_P(
    Table, TailOfFile,
    ::testing::Values(
        TailCase{"lf", "a\nb\nc\n", 2, "b\nc"},
        TailCase{"crlf", "a\r\nb\r\nc\r\n", 5, "a\nb\nc"},
        TailCase{"crlf_no_final_break", "a\r\nb\r\nc", 2, "b\nc"},
        TailCase{"no_trailing_lf", "a\nb\nc", 2, "b\nc"},
        TailCase{"lone_cr_stays", "a\rb\nc\r", 5, "a\rb\nc\r"},
        TailCase{"empty_lines_count", "a\n\n\nb\n", 3, "\n\nb"},
        TailCase{"only_a_line_feed", "\n", 3, ""},
        TailCase{"zero_lines", "a\nb\n", 0, ""},
        TailCase{"empty_file", "", 10, ""},
        TailCase{"fewer_lines_than_asked", "x\ny\n", 200, "x\ny"},
        TailCase{"utf8_text", "第一行\n第二行\r\n", 1, "第二行"},
        // Invalid bytes before the kept lines are never read as text.
        TailCase{"invalid_bytes_outside_the_tail", "\xff\xfe\nok\n", 1, "ok"},
        // Lines that span several read chunks.
        TailCase{"long_lines", numbered_lines(3, "\n", 100'000), 2,
                 "2" + std::string(100'000, '.') + "\n3" + std::string(100'000, '.')},
        TailCase{"many_chunks", numbered_lines(50'000, "\r\n", 20), 2, "49999" + std::string(20, '.') + "\n50000" + std::string(20, '.')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TailOfFile, InvalidUtf8InTheTailFails) {
    TempDir dir;
    // 0xC3 opens a two-byte character, but 0x28 is no continuation byte. Five lines are asked for
    // and the file has two, so the bad line is part of the tail and the whole call fails.
    write_file(dir.path() / "app.log", "fine\nbad \xc3\x28 byte\n");
    auto tail = read_tail(dir.path() / "app.log", 5);
    ASSERT_FALSE(tail.ok());
    EXPECT_EQ(tail.error(), "讀取日誌文件失敗: stream did not contain valid UTF-8");
}

TEST(TailOfFile, AFolderInPlaceOfTheFileFailsToRead) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "app.log");
    auto tail = read_tail(dir.path() / "app.log", 5);
    ASSERT_FALSE(tail.ok());
    EXPECT_EQ(tail.error(), "讀取日誌文件失敗: Is a directory");
}

// read_log_tail resolves the log folder from the XDG data folder of the test's own temporary home.
class ReadLogTail : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so a test that unsets these variables does not affect
    // the next one.
    void SetUp() override {
        ::setenv("HOME", home_.path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1);
        log_ = home_.path() / "data" / "com.kova.desktop" / "logs" / "app.log";
    }
    TempDir home_;
    std::filesystem::path log_;
};

// first_kept is the number written on the first line that remains out of 5000.
struct CountCase {
    std::optional<std::uint64_t> lines;
    int first_kept;  // 0: nothing kept
};

// Uses WithParamInterface because TestWithParam would bring in a second ::testing::Test base
// beside the fixture's.
class ReadLogTailCounts : public ReadLogTail, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ReadLogTailCounts, DefaultsTo200AndCapsAt2000) {
    write_file(log_, numbered_lines(5000, "\n"));
    auto answer = read_log_tail(GetParam().lines);
    ASSERT_TRUE(answer.ok()) << answer.error();
    std::string expected;
    if (GetParam().first_kept > 0) {
        expected = numbered_lines(5000, "\n").substr(numbered_lines(GetParam().first_kept - 1, "\n").size());
        expected.pop_back();
    }
    EXPECT_EQ(answer->get<std::string>(), expected);
}

// No count means 200 lines, so 4801 is the first; the cap of 2000 makes it 3001. An explicit 0 is
// not replaced by the default, and the largest 64-bit count must be capped without overflowing.
INSTANTIATE_TEST_SUITE_P(Table, ReadLogTailCounts,
                         ::testing::Values(CountCase{std::nullopt, 4801}, CountCase{0, 0}, CountCase{1, 5000},
                                           CountCase{2000, 3001}, CountCase{5000, 3001},
                                           CountCase{UINT64_MAX, 3001}));

TEST_F(ReadLogTail, MissingFileNamesItsPath) {
    auto answer = read_log_tail(std::nullopt);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "日誌文件不存在：\"" + log_.string() + "\"");
}

// Both variables are removed: with XDG_DATA_HOME gone the folder depends on HOME, and its absence
// is what the error names.
TEST_F(ReadLogTail, UnresolvableFolderNamesTheResolverError) {
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    auto answer = read_log_tail(std::nullopt);
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "無法獲取日誌目錄: HOME is not set");
}

}  // namespace
}  // namespace kova::logging
