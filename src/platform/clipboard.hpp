#pragma once
// The system clipboard (the CLIPBOARD selection). Written on the main loop, then handed to the
// clipboard manager where one runs, so the content outlives the program. Callable from any thread
// except the main loop's own while it waits (the write is queued there and waited for).
#include "framework/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace kova::platform::clipboard {

// Images larger than this many pixels are refused before they are decoded.
inline constexpr std::uint64_t kMaxImagePixels = 50'000'000;

Status write_text(const std::string& text);

// `png` must be a PNG image of at most kMaxImagePixels pixels (read from its header first).
Status write_png_image(std::string_view png);

}  // namespace kova::platform::clipboard
