#pragma once
// The active minimum size of the main window: (892, 800) at start, raised by the workspace.
#include "framework/result.hpp"
#include "native/window/geometry.hpp"

namespace kova::native::window {

LogicalSize get_active_main_window_min_size();
// Stores the per-component maximum of `requested` and (892, 800); answers the stored pair.
LogicalSize set_active_main_window_min_size(LogicalSize requested);
// Gives the main window the active minimum as its smallest inner size.
Status apply_main_window_min_size();
// Sets the main window's smallest inner size (logical), without touching the active minimum.
Status set_main_window_min_size(LogicalSize size);

}  // namespace kova::native::window
