#pragma once
// Showing, hiding and sizing the main and widget windows.
#include "framework/result.hpp"

#include <string_view>

namespace kova::native::window {

Status show_main_window();
Status hide_to_widget();
Status show_widget_window();

// Geometry of the main window.
Status sync_existing_main_window_min_size();
Result<bool> fit_main_window_to_work_area();  // true when the window was changed
Status repair_main_window_after_restore();
void log_window_state(std::string_view phase);
void log_window_diagnostics(std::string_view phase);

}  // namespace kova::native::window
