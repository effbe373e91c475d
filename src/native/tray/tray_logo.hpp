#pragma once
#include <cstdint>
#include <span>

namespace kova::native::tray {

// The logo as stored in the program: a 1024 × 1024 PNG.
std::span<const std::uint8_t> tray_logo_png();

}  // namespace kova::native::tray
