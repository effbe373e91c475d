#pragma once
// The application log: standard output plus two files in the log folder, level info, UTC.
#include "framework/result.hpp"

#include <filesystem>
#include <string_view>

namespace kova::logging {

enum class Level { Error, Warn, Info, Debug, Trace };

// Attaches the targets (stdout, <log dir>/KovaDesktop.log, <log dir>/app.log) at level info.
Status attach(const std::filesystem::path& log_dir);

// Writes one record under `target` (the writer's module path). Safe from any thread.
void write(Level level, std::string_view target, std::string_view message);

inline void error(std::string_view target, std::string_view message) { write(Level::Error, target, message); }
inline void warn(std::string_view target, std::string_view message) { write(Level::Warn, target, message); }
inline void info(std::string_view target, std::string_view message) { write(Level::Info, target, message); }

}  // namespace kova::logging
