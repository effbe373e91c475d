// Mirrors the page's console lines into the log.
#include "logging/commands.hpp"
#include "logging/logging.hpp"

#include <algorithm>

namespace kova::logging {
namespace {

// The name is a copy, lower-cased in place, so "WARN" and "warn" give the same level; an unlisted
// name such as "warning", or an empty one, falls through to Info.
Level frontend_level(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (name == "error") return Level::Error;
    if (name == "warn") return Level::Warn;
    if (name == "debug") return Level::Debug;
    return Level::Info;
}

}  // namespace

Result<Json> log_frontend(const std::string& level, const std::string& message, std::optional<std::int64_t> timestamp) {
    std::string text = timestamp ? "[" + std::to_string(*timestamp) + "] " : std::string("[frontend] ");
    text += message;
    // write() reports nothing back, so the page is answered null even when the record was dropped.
    write(frontend_level(level), "app_lib::logging", text);
    return Json(nullptr);
}

}  // namespace kova::logging
