#include "native/window/diagnostics.hpp"

#include "framework/windows.hpp"
#include "native/window/min_size.hpp"
#include "native/window/window.hpp"
#include "native/window/window_access.hpp"

#include <map>
#include <mutex>
#include <string>

namespace kova::native::window {
namespace {

using namespace detail;

constexpr const char* kUnavailable = "unavailable";

std::string text(const Result<bool>& r) { return r ? (*r ? "true" : "false") : kUnavailable; }
std::string text(const Result<Point>& r) { return r ? point_text(*r) : kUnavailable; }
std::string text(const Result<Size>& r) { return r ? size_text(*r) : kUnavailable; }
std::string text(const Result<double>& r) { return r ? number_text(*r) : kUnavailable; }

struct LastStates {
    std::mutex lock;
    std::map<std::string, std::string, std::less<>> by_label;
};

LastStates& last_states() {
    static LastStates states;
    return states;
}

}  // namespace

void log_window_state(std::string_view phase, std::string_view label) {
    namespace fw = framework::windows;
    const auto area = work_area(label);
    const std::string state = " is_fullscreen=" + text(fw::is_fullscreen(label)) + " is_maximized=" + text(fw::is_maximized(label)) +
                              " is_minimized=" + text(fw::is_minimized(label)) + " is_visible=" + text(fw::is_visible(label)) +
                              " outer_position=" + text(outer_position(label)) + " inner_size=" + text(inner_size(label)) +
                              " outer_size=" + text(outer_size(label)) + " scale_factor=" + text(scale_factor(label)) +
                              " work_area_position=" + (area ? point_text(area->position) : kUnavailable) +
                              " work_area_size=" + (area ? size_text(area->size) : kUnavailable);
    if (!state_changed(label, state)) return;
    log_info("[window-state] phase=" + std::string(phase) + " label=" + std::string(label) + state);
}

void log_window_diagnostics(std::string_view phase, std::string_view label) {
    log_size_diagnostics(phase, label, std::nullopt);
}

namespace detail {

bool state_changed(std::string_view label, std::string_view state) {
    auto& states = last_states();
    std::lock_guard guard(states.lock);
    auto found = states.by_label.find(label);
    if (found == states.by_label.end()) {
        states.by_label.emplace(std::string(label), std::string(state));
        return true;
    }
    if (found->second == state) return false;
    found->second = std::string(state);
    return true;
}

void log_size_diagnostics(std::string_view phase, std::string_view label, std::optional<LogicalSize> target_min) {
    const LogicalSize min = target_min.value_or(get_active_main_window_min_size());
    log_info("[window-min-size] phase=" + std::string(phase) + " label=" + std::string(label) +
             " target_min_width=" + number_text(min.width) + " target_min_height=" + number_text(min.height) +
             " inner_size=" + text(inner_size(label)) + " outer_size=" + text(outer_size(label)) +
             " scale_factor=" + text(scale_factor(label)));
}

}  // namespace detail
}  // namespace kova::native::window
