#pragma once
// The arithmetic of the main window's geometry: fitting into the work area, repairing the size
// after a restore, moving by a logical delta. Pure functions, so every rule is testable by table.
#include <cstdint>
#include <optional>

namespace kova::native::window {

// Physical (device-pixel) position and size.
struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};
struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const Size&) const = default;
};
struct Bounds {
    Point position;
    Size size;
    bool operator==(const Bounds&) const = default;
};

// Device-independent size.
struct LogicalSize {
    double width = 0;
    double height = 0;
    bool operator==(const LogicalSize&) const = default;
};

// The smallest size the main window is ever allowed to have.
inline constexpr LogicalSize kMainWindowFloorSize{892, 800};
// The size a restored window with an unusable size goes back to.
inline constexpr LogicalSize kRestoreSize{1280, 800};

// Per-component maximum of `requested` and the floor.
LogicalSize raise_to_floor(LogicalSize requested);

// Shrinks the outer rectangle to the work area (never below `min_outer`) and moves it inside; a
// rectangle still wider or taller than the area goes to the area's origin on that axis.
Bounds fit_bounds_to_work_area(Bounds outer, Bounds work_area, Size min_outer = {});

// The inner size that gives the fitted outer size, keeping the frame the window has now.
Size fitted_inner_size(Size fitted_outer, Size outer, Size inner);

// The outer logical size a restored window should have.
LogicalSize resolve_restore_logical_size(std::optional<LogicalSize> work_area, LogicalSize current,
                                         LogicalSize minimum);

// The physical inner size that gives the outer logical size `next`, keeping the frame.
Size restore_inner_size(LogicalSize next, double scale, Size outer, Size inner);

// The inner logical size `ensure_main_window_size` asks for: a positive target raised to the
// minimum, otherwise the current size.
LogicalSize ensure_next_size(LogicalSize current, LogicalSize minimum, LogicalSize target);

// What the page asks `ensure_main_window_size` for, in logical units.
struct SizeRequest {
    LogicalSize minimum;
    LogicalSize target;
    bool operator==(const SizeRequest&) const = default;
};

// No screen is this large; a request beyond it is a fault of the caller, not a size.
inline constexpr double kLargestRequestedSide = 100'000;
// The bound used when the work area cannot be read: the largest window X11 can make.
inline constexpr double kLargestWindowSide = 32'767;

// The request with every value clamped to the work area (or, without one, to the largest window):
// a window larger than its screen is of no use, and one too large kills the page's process.
// Nothing when a value is not finite or is beyond kLargestRequestedSide either way.
std::optional<SizeRequest> clamp_size_request(SizeRequest requested, std::optional<LogicalSize> work_area);

// True when either component differs by more than the double epsilon.
bool size_differs(LogicalSize a, LogicalSize b);

// A logical delta in physical pixels: rounded half away from zero, saturated to 32 bits, NaN → 0.
std::int32_t physical_delta(double logical_delta, double scale);
std::int32_t saturating_add(std::int32_t a, std::int32_t b);
Point move_by(Point position, double dx, double dy, double scale);

}  // namespace kova::native::window
