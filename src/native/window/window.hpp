#pragma once
// Showing, hiding, toggling and sizing the main and widget windows.
#include "framework/result.hpp"

#include <string_view>

namespace kova::native::window {

// The window with this label, built from its definition when missing.
Status get_window(std::string_view label);

Status show_main_window();
Status hide_to_widget();
Status toggle_main_window();
Status show_widget_window();
Status hide_widget_window();
// True when the main window is hidden (not shown, or iconified).
Result<bool> get_main_window_taskbar_hidden_state();
Status start_widget_drag();
// Moves the calling window by a logical delta; only the widget may call it.
Status move_widget_by(std::string_view caller_label, double dx, double dy);

// Geometry of the main window.
Status sync_existing_main_window_min_size();
Result<bool> fit_main_window_to_work_area();  // true when the window was changed
Status repair_main_window_after_restore();
Status ensure_main_window_size(double min_width, double min_height, double target_width, double target_height);
void log_window_state(std::string_view phase, std::string_view label = "main");
void log_window_diagnostics(std::string_view phase, std::string_view label = "main");

}  // namespace kova::native::window
