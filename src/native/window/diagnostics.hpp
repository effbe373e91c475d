#pragma once
// The diagnostic lines that record every step of the main window's geometry.
#include "native/window/geometry.hpp"

#include <optional>
#include <string_view>

namespace kova::native::window::detail {

// Whether `state` differs from the last one recorded for the window `label` (true the first time),
// and records it. A state line that repeats the last one adds nothing to the log and is left out.
bool state_changed(std::string_view label, std::string_view state);

// "[window-min-size] phase=... target_min_width=..." with `target_min` (the active minimum when none).
void log_size_diagnostics(std::string_view phase, std::string_view label, std::optional<LogicalSize> target_min);

}  // namespace kova::native::window::detail
