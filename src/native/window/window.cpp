// Start-up stand-ins until window control is built: each step succeeds and changes nothing.
#include "native/window/window.hpp"

namespace kova::native::window {

Status show_main_window() { return ok_status(); }
Status hide_to_widget() { return ok_status(); }
Status show_widget_window() { return ok_status(); }
Status sync_existing_main_window_min_size() { return ok_status(); }
Result<bool> fit_main_window_to_work_area() { return false; }
Status repair_main_window_after_restore() { return ok_status(); }
void log_window_state(std::string_view) {}
void log_window_diagnostics(std::string_view) {}

}  // namespace kova::native::window
