#pragma once
// The page's side of the log: mirroring its console lines and reading the end of app.log back.
#include "framework/result.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kova::logging {

// Writes one record under "app_lib::logging": "[<timestamp>] message" or "[frontend] message".
// "error" and "warn" map to their levels, "debug" is dropped, anything else is info. Answers null.
Result<Json> log_frontend(const std::string& level, const std::string& message, std::optional<std::int64_t> timestamp);

// The last `lines` lines of <log dir>/app.log (200 when absent, at most 2000), joined by line feeds.
Result<Json> read_log_tail(std::optional<std::uint64_t> lines);

// The last `count` lines of `file`, read backwards from its end so a large file is never loaded
// whole. Carriage returns before line feeds are dropped; no line feed at the end.
Result<std::string> read_tail(const std::filesystem::path& file, std::size_t count);

}  // namespace kova::logging
