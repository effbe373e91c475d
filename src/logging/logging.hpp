#pragma once
// The application log: standard output plus two files in the log folder, level info, UTC.
#include "framework/result.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace kova::logging {

enum class Level { Error, Warn, Info, Debug, Trace };

// A file larger than this when the log is attached is started afresh; smaller ones are appended to.
inline constexpr std::uintmax_t kMaxKeptFileBytes = 40'000;

// Attaches the targets (stdout, <log dir>/KovaDesktop.log, <log dir>/app.log) at level info.
// Creates the folder (and missing parents) private to the user; the files are private too.
// Attaching again replaces the files of the previous attach.
Status attach(const std::filesystem::path& log_dir);

// Writes one record under `target` (the writer's module path). Safe from any thread; each
// record reaches every target whole. Debug and trace records are dropped.
void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::Warn, target, message); }
inline void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }

// One record as it appears on every target, with its final line feed:
// "[2026-12-14][18:57:01][app_lib][INFO] message\n", the time in UTC. Only the first physical
// line of a multi-line message carries the prefix.
std::string format_record(Level level, std::string_view target, std::string_view message,
                          std::chrono::system_clock::time_point when);

}  // namespace kova::logging
