// Minimal log until the file targets are built: records go to standard error.
#include "logging/logging.hpp"

#include <cstdio>
#include <string>

namespace kova::logging {

Status attach(const std::filesystem::path&) { return ok_status(); }

void write(Level level, std::string_view target, std::string_view message) {
    if (level == Level::Debug || level == Level::Trace) return;
    std::fprintf(stderr, "[%.*s] %.*s\n", int(target.size()), target.data(), int(message.size()), message.data());
}

}  // namespace kova::logging
