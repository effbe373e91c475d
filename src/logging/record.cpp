// The text of one log record.
#include "logging/logging.hpp"

#include <ctime>

namespace kova::logging {
namespace {

std::string_view level_name(Level level) {
    switch (level) {
        case Level::Error: return "ERROR";
        case Level::Warn: return "WARN";
        case Level::Info: return "INFO";
        case Level::Debug: return "DEBUG";
        case Level::Trace: return "TRACE";
    }
    return "INFO";
}

}  // namespace

std::string format_record(Level level, std::string_view target, std::string_view message,
                          std::chrono::system_clock::time_point when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm utc{};
    // gmtime_r fills this call's own buffer; write() formats before it takes its lock, so several
    // threads may be here at once.
    gmtime_r(&seconds, &utc);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "[%Y-%m-%d][%H:%M:%S]", &utc);

    std::string line;
    // The 64 covers everything but target and message: a 22-character stamp, up to 5 for the level
    // and 6 for brackets, space and line feed, so appending needs no second allocation.
    line.reserve(64 + target.size() + message.size());
    line += stamp;
    line += '[';
    line += target;
    line += "][";
    line += level_name(level);
    line += "] ";
    line += message;
    line += '\n';
    return line;
}

}  // namespace kova::logging
