#pragma once
// Inside the window module: the two labels, the log target, and reads of a window in physical
// pixels (the framework works in logical pixels; physical = logical × scale factor).
#include "framework/result.hpp"
#include "native/window/geometry.hpp"

#include <string>
#include <string_view>

namespace kova::native::window::detail {

inline constexpr std::string_view kMain = "main";
inline constexpr std::string_view kWidget = "widget";

void log_info(const std::string& message);
void log_warn(const std::string& message);

// Shortest decimal form: 892.0 → "892", 1.5 → "1.5".
std::string number_text(double value);
std::string point_text(Point p);  // "(x, y)"
std::string size_text(Size s);    // "WxH"

Result<double> scale_factor(std::string_view label);
Result<Point> outer_position(std::string_view label);
Result<Size> outer_size(std::string_view label);
Result<Size> inner_size(std::string_view label);
// The work area of the window's monitor (else the primary monitor's).
Result<Bounds> work_area(std::string_view label);

// Writes in physical pixels, converted to the framework's logical pixels.
Status set_inner_size(std::string_view label, Size physical, double scale);
Status set_inner_logical_size(std::string_view label, LogicalSize size);
Status set_outer_position(std::string_view label, Point physical, double scale);

// Visible in the sense of the program: shown and not iconified.
Result<bool> is_shown(std::string_view label);

}  // namespace kova::native::window::detail
