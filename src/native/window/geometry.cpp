#include "native/window/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kova::native::window {
namespace {

std::uint32_t saturating_sub(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : 0; }

// Rounds half away from zero and clamps into the unsigned 32-bit range (NaN → 0).
std::uint32_t to_u32(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::round(value);
    if (rounded <= 0) return 0;
    if (rounded >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(rounded);
}

std::int32_t fit_axis(std::int32_t pos, std::int32_t area_pos, std::uint32_t area_len, std::uint32_t len) {
    const std::uint32_t room = saturating_sub(area_len, len);
    const auto room32 = static_cast<std::int32_t>(std::min<std::uint32_t>(room, std::numeric_limits<std::int32_t>::max()));
    return std::clamp(pos, area_pos, saturating_add(area_pos, room32));
}

}  // namespace

LogicalSize raise_to_floor(LogicalSize requested) {
    return {std::max(requested.width, kMainWindowFloorSize.width),
            std::max(requested.height, kMainWindowFloorSize.height)};
}

Bounds fit_bounds_to_work_area(Bounds outer, Bounds area, Size min_outer) {
    const Size size{std::max(std::min(outer.size.width, area.size.width), min_outer.width),
                    std::max(std::min(outer.size.height, area.size.height), min_outer.height)};
    return {{fit_axis(outer.position.x, area.position.x, area.size.width, size.width),
             fit_axis(outer.position.y, area.position.y, area.size.height, size.height)},
            size};
}

Size fitted_inner_size(Size fitted_outer, Size outer, Size inner) {
    const Size frame{saturating_sub(outer.width, inner.width), saturating_sub(outer.height, inner.height)};
    return {std::max<std::uint32_t>(saturating_sub(fitted_outer.width, frame.width), 1),
            std::max<std::uint32_t>(saturating_sub(fitted_outer.height, frame.height), 1)};
}

LogicalSize resolve_restore_logical_size(std::optional<LogicalSize> work_area, LogicalSize current,
                                         LogicalSize minimum) {
    const bool too_small = current.width < minimum.width || current.height < minimum.height;
    LogicalSize next = current;
    if (work_area) {
        if (too_small || current.width >= work_area->width || current.height >= work_area->height) next = kRestoreSize;
        next = {std::min(next.width, work_area->width), std::min(next.height, work_area->height)};
    } else if (too_small) {
        next = kRestoreSize;
    }
    return {std::max(next.width, minimum.width), std::max(next.height, minimum.height)};
}

Size restore_inner_size(LogicalSize next, double scale, Size outer, Size inner) {
    const Size target{std::max<std::uint32_t>(to_u32(next.width * scale), 1),
                      std::max<std::uint32_t>(to_u32(next.height * scale), 1)};
    return fitted_inner_size(target, outer, inner);
}

LogicalSize ensure_next_size(LogicalSize current, LogicalSize minimum, LogicalSize target) {
    return {target.width > 0 ? std::max(target.width, minimum.width) : current.width,
            target.height > 0 ? std::max(target.height, minimum.height) : current.height};
}

std::optional<SizeRequest> clamp_size_request(SizeRequest requested, std::optional<LogicalSize> work_area) {
    const LogicalSize bound = work_area.value_or(LogicalSize{kLargestWindowSide, kLargestWindowSide});
    for (double value : {requested.minimum.width, requested.minimum.height, requested.target.width, requested.target.height})
        if (!std::isfinite(value) || std::abs(value) > kLargestRequestedSide) return std::nullopt;
    auto clamp = [&](LogicalSize size) {
        return LogicalSize{std::min(size.width, bound.width), std::min(size.height, bound.height)};
    };
    return SizeRequest{clamp(requested.minimum), clamp(requested.target)};
}

bool size_differs(LogicalSize a, LogicalSize b) {
    constexpr double eps = std::numeric_limits<double>::epsilon();
    return std::abs(a.width - b.width) > eps || std::abs(a.height - b.height) > eps;
}

std::int32_t physical_delta(double logical_delta, double scale) {
    const double value = std::round(logical_delta * scale);
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

Point move_by(Point position, double dx, double dy, double scale) {
    return {saturating_add(position.x, physical_delta(dx, scale)),
            saturating_add(position.y, physical_delta(dy, scale))};
}

}  // namespace kova::native::window
