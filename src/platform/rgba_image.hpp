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

// The length of the PNG at the start of `data`: its chunks walked up to and including IEND, each
// chunk's length inside the data and its checksum right. None when the data does not hold a whole
// PNG. What follows IEND is not part of the picture.
std::optional<std::size_t> png_length(std::string_view data);

// Whether the image data of a whole PNG (as `png_length` measured it) inflates to exactly the bytes its
// header's size, depth, colour type and interlacing call for: no fewer (a header that promises more
// than the picture holds) and no more. Inflates in small pieces; nothing of the picture is kept.
bool png_data_fits_header(std::string_view png);

// Decodes PNG data into straight (not premultiplied) RGBA; none when the data is not a PNG.
std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> data);

}  // namespace kova::platform
