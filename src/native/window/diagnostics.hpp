#pragma once
// The diagnostic lines that record every step of the main window's geometry.
#include "native/window/geometry.hpp"

#include <optional>
#include <string_view>

namespace kova::native::window::detail {

// "[window-min-size] phase=... target_min_width=..." with `target_min` (the active minimum when none).
void log_size_diagnostics(std::string_view phase, std::string_view label, std::optional<LogicalSize> target_min);

}  // namespace kova::native::window::detail
