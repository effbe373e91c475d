/*
 * Checks the text of a single record without touching a file. Fixed UTC times go into
 * format_record and the whole string is compared, so padding, brackets, spaces and the final line
 * feed all count. The last test changes the process time zone to show that the result does not
 * depend on it, and then puts the zone back.
 */
#include "logging/logging.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace kova::logging {
namespace {

// timegm reads the fields as UTC, where mktime would use the local zone. tm counts years from 1900
// and months from 0, so December 2026 is stored as 126 and 11.
std::chrono::system_clock::time_point utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

struct RecordCase {
    Level level;
    const char* target;
    const char* message;
    std::chrono::system_clock::time_point when;
    const char* expected;
};

class RecordFormat : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordFormat, WritesDateTimeTargetLevelAndMessage) {
    const RecordCase& c = GetParam();
    EXPECT_EQ(format_record(c.level, c.target, c.message, c.when), c.expected);
}

// Single-digit fields are padded to two places, as in 03:04:05. An empty message still leaves the
// space after the level.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordFormat,
    ::testing::Values(
        RecordCase{Level::Info, "app_lib", "应用启动，版本: 1.0.4", utc(2026, 12, 14, 18, 57, 1),
                   "[2026-12-14][18:57:01][app_lib][INFO] 应用启动，版本: 1.0.4\n"},
        RecordCase{Level::Warn, "app_lib::logging", "[frontend] slow", utc(2027, 1, 2, 3, 4, 5),
                   "[2027-01-02][03:04:05][app_lib::logging][WARN] [frontend] slow\n"},
        RecordCase{Level::Error, "kova::native::window", "[window-min-size] phase=x result=ok",
                   utc(2026, 2, 9, 0, 0, 9), "[2026-02-09][00:00:09][kova::native::window][ERROR] [window-min-size] phase=x result=ok\n"},
        // Only the first physical line of a multi-line message carries the prefix.
        RecordCase{Level::Info, "app_lib", "first\nsecond\nthird", utc(2026, 12, 14, 23, 59, 59),
                   "[2026-12-14][23:59:59][app_lib][INFO] first\nsecond\nthird\n"},
        RecordCase{Level::Info, "app_lib", "", utc(2026, 12, 14, 0, 0, 0), "[2026-12-14][00:00:00][app_lib][INFO] \n"}));

TEST(RecordClock, IsUtcUnderANonUtcTimeZone) {
    const char* previous = std::getenv("TZ");
    // Copied because the setenv calls below may invalidate the pointer getenv returned.
    std::string saved = previous ? previous : "";
    // Local time would print 07:30 on the 15th for Taipei and 15:30 on the 14th for Los Angeles,
    // so zones on both sides of UTC are covered.
    for (const char* zone : {"Asia/Taipei", "America/Los_Angeles", "Pacific/Kiritimati"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        // 23:30 UTC is already the next day in Taipei and Kiritimati.
        EXPECT_EQ(format_record(Level::Info, "app_lib", "m", utc(2026, 12, 14, 23, 30, 0)),
                  "[2026-12-14][23:30:00][app_lib][INFO] m\n")
            << zone;
    }
    // An unset TZ is unset again instead of being left empty, so tests that run later see the
    // environment as it was.
    if (previous) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace kova::logging
