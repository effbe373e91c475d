#include "native/window/window_access.hpp"

#include "framework/windows.hpp"
#include "logging/logging.hpp"

#include <charconv>
#include <cmath>

namespace kova::native::window::detail {
namespace {

namespace fw = framework::windows;

constexpr std::string_view kLogTarget = "app_lib::native::window";

std::int32_t to_physical(int logical, double scale) { return static_cast<std::int32_t>(std::lround(logical * scale)); }
std::uint32_t to_physical_size(int logical, double scale) {
    return logical <= 0 ? 0 : static_cast<std::uint32_t>(std::lround(logical * scale));
}
int to_logical(double physical, double scale) { return static_cast<int>(std::lround(physical / scale)); }

Result<Size> physical_size(std::string_view label, const Result<fw::Size>& logical) {
    if (!logical) return error(logical.error());
    auto scale = scale_factor(label);
    if (!scale) return error(scale.error());
    return Size{to_physical_size(logical->width, *scale), to_physical_size(logical->height, *scale)};
}

}  // namespace

void log_info(const std::string& message) { logging::info(kLogTarget, message); }
void log_warn(const std::string& message) { logging::warn(kLogTarget, message); }

std::string number_text(double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("NaN");
}

std::string point_text(Point p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }
std::string size_text(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

Result<double> scale_factor(std::string_view label) {
    auto scale = fw::scale_factor(label);
    if (!scale) return error(scale.error());
    return static_cast<double>(std::max(*scale, 1));
}

Result<Point> outer_position(std::string_view label) {
    auto logical = fw::outer_position(label);
    if (!logical) return error(logical.error());
    auto scale = scale_factor(label);
    if (!scale) return error(scale.error());
    return Point{to_physical(logical->x, *scale), to_physical(logical->y, *scale)};
}

Result<Size> outer_size(std::string_view label) { return physical_size(label, fw::outer_size(label)); }
Result<Size> inner_size(std::string_view label) { return physical_size(label, fw::inner_size(label)); }

Result<Bounds> work_area(std::string_view label) {
    auto monitor = fw::monitor(label);
    if (!monitor) return error(monitor.error());
    const double scale = std::max(monitor->scale_factor, 1);
    const auto& a = monitor->work_area;
    return Bounds{{to_physical(a.x, scale), to_physical(a.y, scale)},
                  {to_physical_size(a.width, scale), to_physical_size(a.height, scale)}};
}

Status set_inner_size(std::string_view label, Size physical, double scale) {
    return fw::set_size(label, {to_logical(physical.width, scale), to_logical(physical.height, scale)});
}

Status set_inner_logical_size(std::string_view label, LogicalSize size) {
    return fw::set_size(label, {static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height))});
}

Status set_outer_position(std::string_view label, Point physical, double scale) {
    return fw::set_position(label, {to_logical(physical.x, scale), to_logical(physical.y, scale)});
}

Result<bool> is_shown(std::string_view label) {
    auto visible = fw::is_visible(label);
    if (!visible) return visible;
    if (!*visible) return false;
    auto minimized = fw::is_minimized(label);
    if (!minimized) return minimized;
    return !*minimized;
}

}  // namespace kova::native::window::detail
