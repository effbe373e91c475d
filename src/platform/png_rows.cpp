/*
 * Reads a PNG through libpng in blocks of rows and hands each block to a callback as packed RGB.
 * read() sets up libpng and owns the buffers, read_in() makes the calls that can fail, and
 * read_bytes() feeds them from the descriptor. An error inside libpng jumps back to read_in(),
 * with its text left in Failure for read() to return. Callbacks run on the caller's thread, and
 * the rows they get are overwritten by the next block.
 */
#include "platform/png_rows.hpp"

#include <png.h>
#include <unistd.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace kova::platform::png_rows {
namespace {

// Rows decoded per callback: a picture of 40 rows arrives as 16, 16 and 8.
constexpr std::uint32_t kBlockRows = 16;
constexpr std::size_t kReadBytes = 1 << 20;

// The file read from its start whatever its offset, in large reads.
struct Source {
    int fd = -1;
    off_t at = 0;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kReadBytes);
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Fills the whole of libpng's request, across refills where needed: with 30 bytes buffered and 100
// asked for, it copies 30, reads again and copies 70.
void read_bytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    while (count > 0) {
        if (source->begin == source->end) {
            const ssize_t got = ::pread(source->fd, source->buffer.data(), source->buffer.size(), source->at);
            // png_error does not return, so below this line `got` is above zero.
            if (got <= 0) png_error(png, got == 0 ? "the picture is cut short" : "the picture could not be read");
            source->at += got;
            source->begin = 0;
            source->end = std::size_t(got);
        }
        const std::size_t part = std::min<std::size_t>(count, source->end - source->begin);
        std::memcpy(out, source->buffer.data() + source->begin, part);
        source->begin += part;
        out += part;
        count -= part;
    }
}

struct Failure {
    std::string text;
};

// libpng requires that an error handler does not return. The text is copied first, then the jump
// lands at the setjmp in read_in().
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    static_cast<Failure*>(png_get_error_ptr(png))->text = message;
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// Lays RGBA pixels on white in place, leaving RGB ones packed at the start of the row.
void flatten(std::uint8_t* row, std::uint32_t width) {
    // Writing in place works because `out` moves 3 bytes for every 4 of `row` and so does not
    // overtake what is still to be read. A value of 100 at alpha 128 gives (12800 + 32385 + 127) /
    // 255 = 177; alpha 0 gives 255 and alpha 255 keeps the value.
    std::uint8_t* out = row;
    for (std::uint32_t x = 0; x < width; ++x, row += 4, out += 3) {
        const unsigned alpha = row[3];
        for (int c = 0; c < 3; ++c) out[c] = std::uint8_t((row[c] * alpha + 255 * (255 - alpha) + 127) / 255);
    }
}

// Everything that lives across the jump back from libpng's errors is here, set before the jump point.
struct Reading {
    Source source;
    Failure failure;
    std::vector<std::uint8_t> block;
    std::vector<png_bytep> pointers;
};

bool read_in(png_structp png, png_infop info, Reading& reading, const std::function<bool(const Header&)>& on_header,
             const std::function<bool(const std::uint8_t*, std::uint32_t)>& on_rows) {
    // Errors in the libpng calls below come back here. The jump runs no destructors, which is why
    // the vectors belong to the caller's Reading and not to this function.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    const Header header{png_get_image_width(png, info), png_get_image_height(png, info)};
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        reading.failure.text = "an interlaced picture is not read row by row";
        return false;
    }
    // Asked before any buffer is sized from the header, so a refused size costs no memory.
    if (!on_header(header)) return false;  // the taker says why
    const int type = png_get_color_type(png, info);
    // Palettes, low depths, 16-bit samples and greys all become 8-bit RGB, and a tRNS chunk
    // becomes an alpha channel. Each pixel is then 3 or 4 bytes, which the stride below relies on.
    png_set_expand(png);
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    const bool alpha = (type & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    // Must follow the transformations and come before the first row, so that libpng writes rows of
    // the new layout.
    png_read_update_info(png, info);
    const std::size_t stride = std::size_t(header.width) * (alpha ? 4 : 3);
    reading.block.resize(stride * kBlockRows);
    reading.pointers.resize(kBlockRows);
    for (std::uint32_t top = 0; top < header.height; top += kBlockRows) {
        const std::uint32_t count = std::min(kBlockRows, header.height - top);
        for (std::uint32_t row = 0; row < count; ++row) reading.pointers[row] = reading.block.data() + row * stride;
        png_read_rows(png, reading.pointers.data(), nullptr, count);
        if (alpha)
            for (std::uint32_t row = 0; row < count; ++row) {
                flatten(reading.pointers[row], header.width);
                // Closes the gaps left by the fourth byte. At width 100 a row slot is 400 bytes,
                // so row 1 moves from 400 to 300. Source and destination overlap, hence memmove,
                // and the next row's slot is not touched.
                if (row > 0) std::memmove(reading.block.data() + row * header.width * 3, reading.pointers[row], header.width * 3);
            }
        if (!on_rows(reading.block.data(), count)) return false;
    }
    // Reads on to the end chunk, so a file cut off after its last row still counts as failed.
    png_read_end(png, nullptr);
    return true;
}

std::uint32_t word_at(const std::uint8_t* bytes) {
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

}  // namespace

bool streamable(int fd) {
    // The signature, then the header chunk: length, "IHDR", width, height, depth, colour, compression,
    // filter, interlace.
    std::array<std::uint8_t, 29> start{};
    // These 29 bytes end with the interlace byte at offset 28. pread leaves the descriptor's
    // offset alone, and a shorter file is simply not streamable.
    if (::pread(fd, start.data(), start.size(), 0) != ssize_t(start.size())) return false;
    return png_sig_cmp(start.data(), 0, 8) == 0 && std::memcmp(start.data() + 12, "IHDR", 4) == 0 && word_at(start.data() + 8) == 13 &&
           start[28] == PNG_INTERLACE_NONE;
}

std::string read(int fd, const std::function<bool(const Header&)>& on_header,
                 const std::function<bool(const std::uint8_t* rows, std::uint32_t count)>& on_rows) {
    Reading reading;
    reading.source.fd = fd;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading.failure, on_error, on_warning);
    if (!png) return "no memory for the PNG decoder";
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return "no memory for the PNG decoder";
    }
    png_set_read_fn(png, &reading.source, read_bytes);
    const bool whole = read_in(png, info, reading, on_header, on_rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (whole) return {};
    // The text is empty when a callback stopped the reading; the callback's owner then knows the
    // real reason.
    return reading.failure.text.empty() ? "the picture was not read" : reading.failure.text;
}

}  // namespace kova::platform::png_rows
