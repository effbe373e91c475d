#include "native/window/min_size.hpp"

#include "framework/windows.hpp"
#include "native/window/window.hpp"
#include "native/window/window_access.hpp"

#include <cmath>
#include <mutex>

namespace kova::native::window {
namespace {

struct ActiveMinSize {
    std::mutex mutex;
    LogicalSize value = kMainWindowFloorSize;
};

ActiveMinSize& active() {
    static ActiveMinSize value;
    return value;
}

}  // namespace

LogicalSize get_active_main_window_min_size() {
    std::lock_guard lock(active().mutex);
    return active().value;
}

LogicalSize set_active_main_window_min_size(LogicalSize requested) {
    const LogicalSize stored = raise_to_floor(requested);
    std::lock_guard lock(active().mutex);
    active().value = stored;
    return stored;
}

// Fractional minimums round up, so the window is never smaller than asked.
Status set_main_window_min_size(LogicalSize size) {
    return framework::windows::set_min_size(
        detail::kMain, framework::windows::Size{static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height))});
}

Status apply_main_window_min_size() {
    const LogicalSize min = get_active_main_window_min_size();
    log_window_diagnostics("before_set_min_size");
    if (auto set = set_main_window_min_size(min); !set) return set;
    log_window_diagnostics("after_set_min_size");
    return ok_status();
}

Status sync_existing_main_window_min_size() {
    if (!framework::windows::exists(detail::kMain)) {
        detail::log_info("[window-min-size] phase=sync_existing_main_window label=main window_exists=false target_min_width=" +
                         detail::number_text(kMainWindowFloorSize.width) +
                         " target_min_height=" + detail::number_text(kMainWindowFloorSize.height));
        return ok_status();
    }
    detail::log_info("[window-min-size] phase=sync_existing_main_window label=main window_exists=true");
    return apply_main_window_min_size();
}

}  // namespace kova::native::window
