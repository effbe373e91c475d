// Showing, hiding and toggling the main window and the widget. Each operation stops at its first
// failing step; focus requests and event emission never fail an operation.
#include "native/window/window.hpp"

#include "framework/events.hpp"
#include "framework/windows.hpp"
#include "native/window/min_size.hpp"
#include "native/window/unread.hpp"
#include "native/window/window_access.hpp"

#include <future>
#include <memory>
#include <string>

namespace kova::native::window {
namespace {

using namespace detail;
namespace fw = framework::windows;

constexpr const char* kHiddenChanged = "main-window-taskbar-hidden-changed";

// Linux docks list windows, not applications: leaving the main window off the taskbar already
// takes the program off the dock, so this step only records what was asked.
Status set_app_taskbar_visible(bool visible) {
    log_info(std::string("[window-dock] phase=set_app_taskbar_visible visible=") + (visible ? "true" : "false") +
             " result=skip_taskbar_only");
    return ok_status();
}

void announce_hidden(bool hidden) { framework::events::emit_all(kHiddenChanged, hidden); }

// Showing also brings an iconified window back.
Status show_window(std::string_view label) {
    if (auto shown = fw::show(label); !shown) return shown;
    auto minimized = fw::is_minimized(label);
    if (minimized && *minimized) return fw::unminimize(label);
    return ok_status();
}

Status hide_main() {
    if (auto skip = fw::set_skip_taskbar(kMain, true); !skip) return skip;
    if (auto hidden = fw::hide(kMain); !hidden) return hidden;
    if (auto dock = set_app_taskbar_visible(false); !dock) return dock;
    announce_hidden(true);
    return ok_status();
}

// The steps after the minimum size: fit, dock, taskbar, show, announce, focus, re-project.
Status reveal_main(std::string_view reapply_phase) {
    (void)fit_main_window_to_work_area();
    if (auto dock = set_app_taskbar_visible(true); !dock) return dock;
    if (auto skip = fw::set_skip_taskbar(kMain, false); !skip) return skip;
    if (auto shown = show_window(kMain); !shown) return shown;
    announce_hidden(false);
    (void)fw::focus(kMain);
    return reapply_last_unread_projection(reapply_phase);
}

}  // namespace

Status get_window(std::string_view label) {
    const std::string name(label);
    if (fw::exists(label)) {
        log_info("[window-min-size] phase=ensure_window label=" + name + " already_exists=true");
        return ok_status();
    }
    log_info("[window-min-size] phase=ensure_window label=" + name + " already_exists=false");
    if (!fw::has_definition(label)) return error("window config not found: " + name);
    if (auto built = fw::create(label); !built) return built;
    if (label == kMain) {
        log_window_diagnostics("after_build_main_window");
        if (auto applied = apply_main_window_min_size(); !applied) return applied;
        (void)fit_main_window_to_work_area();
    } else if (label == kWidget) {
        (void)fw::focus(label);
    }
    if (!fw::exists(label)) return error("window not found: " + name);
    return ok_status();
}

Status show_main_window() {
    if (auto built = get_window(kMain); !built) return built;
    log_window_state("show_main_window_before");
    log_window_diagnostics("show_main_window_before_apply");
    if (auto applied = apply_main_window_min_size(); !applied) return applied;
    log_window_diagnostics("show_main_window_after_apply");
    if (auto revealed = reveal_main("show_main_window_after_show"); !revealed) return revealed;
    log_window_state("show_main_window_after");
    return ok_status();
}

Status hide_to_widget() {
    if (auto built = get_window(kMain); !built) return built;
    if (auto built = get_window(kWidget); !built) return built;
    if (auto hidden = hide_main(); !hidden) return hidden;
    if (auto shown = show_window(kWidget); !shown) return shown;
    (void)fw::focus(kWidget);
    return reapply_last_unread_projection("hide_to_widget_after_show");
}

Status toggle_main_window() {
    if (auto built = get_window(kMain); !built) return built;
    log_window_state("toggle_main_window_before");
    auto shown = is_shown(kMain);
    if (!shown) return error(shown.error());
    if (*shown) {
        if (auto hidden = hide_main(); !hidden) return hidden;
        log_window_state("toggle_main_window_after_hide");
        return ok_status();
    }
    if (auto revealed = reveal_main("toggle_main_window_after_show"); !revealed) return revealed;
    log_window_state("toggle_main_window_after_show");
    return ok_status();
}

Status show_widget_window() {
    if (auto built = get_window(kWidget); !built) return built;
    if (auto shown = show_window(kWidget); !shown) return shown;
    (void)fw::focus(kWidget);
    return reapply_last_unread_projection("show_widget_window_after_show");
}

Status hide_widget_window() {
    if (!fw::exists(kWidget)) return ok_status();
    return fw::hide(kWidget);
}

Result<bool> get_main_window_taskbar_hidden_state() {
    if (auto built = get_window(kMain); !built) return error(built.error());
    auto shown = is_shown(kMain);
    if (!shown) return error(shown.error());
    return !*shown;
}

// Answers once the window manager's move is over, so the page can record where the widget now
// is: on X11 the page never sees the button's release after the window manager took the pointer.
Status start_widget_drag() {
    if (auto built = get_window(kWidget); !built) return built;
    auto ended = std::make_shared<std::promise<void>>();
    auto done = ended->get_future();
    if (auto started = fw::start_drag(kWidget, [ended] { ended->set_value(); }); !started) return started;
    log_info("[window-widget] phase=drag_start");
    done.wait();
    if (auto position = outer_position(kWidget))
        log_info("[window-widget] phase=drag_end outer_position=" + point_text(*position));
    return ok_status();
}

Status move_widget_by(std::string_view caller_label, double dx, double dy) {
    if (caller_label != kWidget) return error("move_widget_by is only available to the widget window");
    (void)fw::focus(caller_label);
    auto position = outer_position(caller_label);
    if (!position) return error(position.error());
    auto scale = scale_factor(caller_label);
    if (!scale) return error(scale.error());
    return set_outer_position(caller_label, move_by(*position, dx, dy, *scale), *scale);
}

}  // namespace kova::native::window
