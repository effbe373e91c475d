// Keeping the main window inside the work area of its monitor and at a usable size.
#include "framework/windows.hpp"
#include "native/window/diagnostics.hpp"
#include "native/window/min_size.hpp"
#include "native/window/window.hpp"
#include "native/window/window_access.hpp"

#include <cmath>
#include <mutex>
#include <string>

namespace kova::native::window {
namespace {

using namespace detail;
namespace fw = framework::windows;

struct SpecialState {
    bool fullscreen = false;
    bool maximized = false;
    bool minimized = false;
    bool any() const { return fullscreen || maximized || minimized; }
    std::string text() const {
        auto b = [](bool v) { return v ? "true" : "false"; };
        return std::string(" is_fullscreen=") + b(fullscreen) + " is_maximized=" + b(maximized) + " is_minimized=" + b(minimized);
    }
};

Result<SpecialState> special_state() {
    auto fullscreen = fw::is_fullscreen(kMain);
    if (!fullscreen) return error(fullscreen.error());
    auto maximized = fw::is_maximized(kMain);
    if (!maximized) return error(maximized.error());
    auto minimized = fw::is_minimized(kMain);
    if (!minimized) return error(minimized.error());
    return SpecialState{*fullscreen, *maximized, *minimized};
}

struct Frame {
    Point position;
    Size outer;
    Size inner;
    double scale = 1;
};

Result<Frame> read_frame() {
    auto position = outer_position(kMain);
    if (!position) return error(position.error());
    auto outer = outer_size(kMain);
    if (!outer) return error(outer.error());
    auto inner = inner_size(kMain);
    if (!inner) return error(inner.error());
    auto scale = scale_factor(kMain);
    if (!scale) return error(scale.error());
    return Frame{*position, *outer, *inner, *scale};
}

std::string frame_text(const Frame& f) {
    return "outer_position=" + point_text(f.position) + ", outer_size=" + size_text(f.outer) + ", inner_size=" + size_text(f.inner);
}

// The outer size the active minimum gives with the current frame, in physical pixels.
Size min_outer_size(const Frame& f) {
    const LogicalSize min = get_active_main_window_min_size();
    const Size frame{f.outer.width > f.inner.width ? f.outer.width - f.inner.width : 0,
                     f.outer.height > f.inner.height ? f.outer.height - f.inner.height : 0};
    return {static_cast<std::uint32_t>(std::ceil(min.width * f.scale)) + frame.width,
            static_cast<std::uint32_t>(std::ceil(min.height * f.scale)) + frame.height};
}

Result<bool> fit_once() {
    auto special = special_state();
    if (!special) return error(special.error());
    log_window_state("fit_main_window_to_work_area_before");
    if (special->any()) {
        log_info("[window-state] phase=fit_main_window_to_work_area_skipped label=main" + special->text());
        return false;
    }
    auto area = work_area(kMain);
    if (!area) return error(area.error());
    if (area->size.width == 0 || area->size.height == 0) {
        log_info("[window-state] phase=fit_main_window_to_work_area_skipped label=main reason=empty_work_area");
        return false;
    }
    auto frame = read_frame();
    if (!frame) return error(frame.error());
    log_info("[WindowDiagnostics] before fit main window: " + frame_text(*frame) + ", scale_factor=" + number_text(frame->scale) +
             ", work_area_position=" + point_text(area->position) + ", work_area_size=" + size_text(area->size));
    const Bounds current{frame->position, frame->outer};
    const Bounds fitted = fit_bounds_to_work_area(current, *area, min_outer_size(*frame));
    if (fitted == current) {
        log_info("[WindowDiagnostics] fit main window unchanged: fitted_position=" + point_text(fitted.position) +
                 ", fitted_size=" + size_text(fitted.size));
        log_window_state("fit_main_window_to_work_area_unchanged");
        return false;
    }
    if (auto set = set_inner_size(kMain, fitted_inner_size(fitted.size, frame->outer, frame->inner), frame->scale); !set)
        return error(set.error());
    if (auto set = set_outer_position(kMain, fitted.position, frame->scale); !set) return error(set.error());
    auto after = read_frame();
    if (!after) return error(after.error());
    log_info("[WindowDiagnostics] after fit main window: " + frame_text(*after));
    log_window_state("fit_main_window_to_work_area_after");
    return true;
}

// Fits that arrive while one runs are folded into one more pass of the running fit, so a burst
// of resize events never turns into a storm of resizes.
struct FitLane {
    std::mutex mutex;
    bool running = false;
    bool again = false;
};

FitLane& fit_lane() {
    static FitLane value;
    return value;
}

}  // namespace

Result<bool> fit_main_window_to_work_area() {
    FitLane& lane = fit_lane();
    {
        std::lock_guard lock(lane.mutex);
        if (lane.running) {
            lane.again = true;
            return false;
        }
        lane.running = true;
    }
    bool changed = false;
    for (;;) {
        auto pass = fit_once();
        if (pass && *pass) changed = true;
        std::lock_guard lock(lane.mutex);
        if (!pass || !lane.again) {
            lane.running = false;
            lane.again = false;
            if (!pass) return pass;
            return changed;
        }
        lane.again = false;
    }
}

Status repair_main_window_after_restore() {
    log_window_state("repair_main_window_after_restore_before");
    if (auto applied = apply_main_window_min_size(); !applied) return applied;
    auto special = special_state();
    if (!special) return error(special.error());
    if (special->any()) {
        log_info("[window-state] phase=repair_main_window_after_restore_skipped label=main" + special->text());
        log_window_state("repair_main_window_after_restore_after");
        return ok_status();
    }
    auto outer = outer_size(kMain);
    if (!outer) return error(outer.error());
    auto scale = scale_factor(kMain);
    if (!scale) return error(scale.error());
    const LogicalSize current{outer->width / *scale, outer->height / *scale};
    std::optional<LogicalSize> area;
    if (auto physical = work_area(kMain)) area = LogicalSize{physical->size.width / *scale, physical->size.height / *scale};
    const LogicalSize next = resolve_restore_logical_size(area, current, get_active_main_window_min_size());
    if (size_differs(next, current)) {
        const std::string area_text =
            area ? std::to_string(std::lround(area->width)) + "x" + std::to_string(std::lround(area->height)) : "unavailable";
        log_info("[window-resize] phase=repair_main_window_restore_size label=main current_outer_logical_width=" +
                 number_text(current.width) + " current_outer_logical_height=" + number_text(current.height) +
                 " next_outer_width=" + number_text(next.width) + " next_outer_height=" + number_text(next.height) +
                 " work_area_outer_logical_size=" + area_text);
        auto inner = inner_size(kMain);
        if (!inner) return error(inner.error());
        if (auto set = set_inner_size(kMain, restore_inner_size(next, *scale, *outer, *inner), *scale); !set) return set;
    }
    if (auto fitted = fit_main_window_to_work_area(); !fitted) return error(fitted.error());
    log_window_state("repair_main_window_after_restore_after");
    return ok_status();
}

namespace {

Status ensure_main_window_logical_size(LogicalSize minimum, LogicalSize target) {
    log_info("[window-resize] phase=before_set_size label=main target_width=" + number_text(target.width) +
             " target_height=" + number_text(target.height));
    auto inner = inner_size(kMain);
    if (!inner) return error(inner.error());
    auto scale = scale_factor(kMain);
    if (!scale) return error(scale.error());
    const LogicalSize current{inner->width / *scale, inner->height / *scale};
    const LogicalSize next = ensure_next_size(current, minimum, target);
    if (size_differs(next, current))
        if (auto set = set_inner_logical_size(kMain, next); !set) return set;
    log_info("[window-resize] phase=after_set_size label=main current_logical_width=" + number_text(current.width) +
             " current_logical_height=" + number_text(current.height) + " next_width=" + number_text(next.width) +
             " next_height=" + number_text(next.height));
    return ok_status();
}

// The work area of the main window's monitor in logical units, when it can be read.
std::optional<LogicalSize> logical_work_area() {
    auto area = work_area(kMain);
    auto scale = scale_factor(kMain);
    if (!area || !scale || area->size.width == 0 || area->size.height == 0) return std::nullopt;
    return LogicalSize{area->size.width / *scale, area->size.height / *scale};
}

}  // namespace

Status ensure_main_window_size(double min_width, double min_height, double target_width, double target_height) {
    if (auto built = get_window(kMain); !built) return built;
    const LogicalSize requested{min_width, min_height};
    log_size_diagnostics("ensure_main_window_size_before", kMain, requested);
    log_info("[window-resize] phase=ensure_main_window_size_request label=main min_width=" + number_text(min_width) +
             " min_height=" + number_text(min_height) + " target_width=" + number_text(target_width) +
             " target_height=" + number_text(target_height));
    const auto usable = clamp_size_request({requested, {target_width, target_height}}, logical_work_area());
    if (!usable)
        return error("window size out of range: minWidth=" + number_text(min_width) + " minHeight=" + number_text(min_height) +
                     " targetWidth=" + number_text(target_width) + " targetHeight=" + number_text(target_height));
    const LogicalSize stored = set_active_main_window_min_size(usable->minimum);
    log_info("[window-min-size] phase=ensure_main_window_size_active_min label=main active_min_width=" + number_text(stored.width) +
             " active_min_height=" + number_text(stored.height));
    if (auto set = set_main_window_min_size(stored); !set) return set;
    if (auto sized = ensure_main_window_logical_size(stored, usable->target); !sized) return sized;
    log_size_diagnostics("ensure_main_window_size_after", kMain, requested);
    return ok_status();
}

}  // namespace kova::native::window
