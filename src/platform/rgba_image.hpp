#pragma once
// An 8-bit RGBA picture and the PNG decoder that makes one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kova::platform {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // width × height × 4 bytes, rows top to bottom, no padding
};

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Width and height from the header chunk a PNG starts with; none when the data is not a PNG.
// Read before decoding, so oversized pictures are refused cheaply.
std::optional<PixelSize> png_dimensions(std::string_view data);

// Decodes PNG data into straight (not premultiplied) RGBA; none when the data is not a PNG.
std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> data);

}  // namespace kova::platform
