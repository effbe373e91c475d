/*
 * Checks PNG data by its own bytes and decodes it to RGBA. png_dimensions reads the header,
 * png_length walks the chunks with their checksums, and png_data_fits_header inflates the image
 * data to see whether it is as long as the header implies; these build no picture. decode_png
 * leaves the decoding to gdk-pixbuf and copies the pixels out. The functions keep no state between
 * calls, and a negative answer carries no reason.
 */
#include "platform/rgba_image.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <zlib.h>

#include <cstring>

namespace kova::platform {

namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};

std::uint32_t word_at(std::string_view data, std::size_t at) {
    std::uint32_t value = 0;
    // Most significant byte first: 00 00 01 00 is 256. The cast matters where char is signed,
    // since a byte of 0xff would otherwise set all the higher bits. The caller makes sure that
    // four bytes are there.
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
    return value;
}

}  // namespace

std::optional<PixelSize> png_dimensions(std::string_view data) {
    // 24 bytes reach just past the height: 8 of signature, 4 of length, 4 of type and two sizes of
    // 4. The sizes are returned as stated, zero included.
    if (data.size() < 24 || data.substr(0, 8) != kSignature || data.substr(12, 4) != "IHDR") return std::nullopt;
    return PixelSize{word_at(data, 16), word_at(data, 20)};
}

// Returns the offset just past the IEND chunk, so bytes that follow the picture are not counted. A
// missing IEND, a wrong checksum or a chunk that runs past the data gives nothing.
std::optional<std::size_t> png_length(std::string_view data) {
    if (!png_dimensions(data)) return std::nullopt;
    std::size_t at = kSignature.size();
    // Each chunk: length, type, data, CRC of type and data.
    while (data.size() - at >= 12) {
        const std::uint32_t length = word_at(data, at);
        // Compared by subtraction, which the loop's condition keeps from going below zero; a huge
        // stated length therefore cannot wrap around.
        if (length > data.size() - at - 12) return std::nullopt;
        const auto* typed = reinterpret_cast<const Bytef*>(data.data() + at + 4);
        if (crc32(crc32(0L, Z_NULL, 0), typed, length + 4) != word_at(data, at + 8 + length)) return std::nullopt;
        const bool end = data.substr(at + 4, 4) == "IEND";
        // The 12 bytes are length, type and checksum: the header chunk with its 13 bytes of data
        // moves `at` from 8 to 33.
        at += 12 + std::size_t(length);
        if (end) return at;
    }
    return std::nullopt;
}

namespace {

// The filtered bytes of a `width` × `height` pass: a filter byte per row, then the row's pixels.
std::uint64_t pass_bytes(std::uint64_t width, std::uint64_t height, std::uint64_t bits_per_pixel) {
    // An empty pass has no rows and so no filter bytes either. Otherwise a row's bits are rounded
    // up to bytes: 10 pixels of 1 bit take 2 bytes, 3 with the filter byte, so 4 rows make 12.
    if (width == 0 || height == 0) return 0;
    return height * (1 + (width * bits_per_pixel + 7) / 8);
}

std::optional<std::uint64_t> expected_image_bytes(std::string_view png) {
    const std::uint64_t width = word_at(png, 16);
    const std::uint64_t height = word_at(png, 20);
    const unsigned depth = static_cast<unsigned char>(png[24]);
    const unsigned colour = static_cast<unsigned char>(png[25]);
    const unsigned interlace = static_cast<unsigned char>(png[28]);
    unsigned channels = 0;
    // Samples per pixel by colour type; a palette picture (3) stores one index per pixel.
    switch (colour) {
        case 0: case 3: channels = 1; break;
        case 2: channels = 3; break;
        case 4: channels = 2; break;
        case 6: channels = 4; break;
        default: return std::nullopt;
    }
    if (depth == 0 || depth > 16 || interlace > 1 || width == 0 || height == 0) return std::nullopt;
    const std::uint64_t bpp = std::uint64_t(channels) * depth;
    if (interlace == 0) return pass_bytes(width, height, bpp);
    // Adam7: seven passes, each taking every n-th pixel from an offset.
    static constexpr unsigned kStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
    static constexpr unsigned kStep[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
    std::uint64_t total = 0;
    for (int p = 0; p < 7; ++p) {
        // Counts the columns from the start in steps, rounded up. At width 10 the first pass takes
        // columns 0 and 8, (10 + 7) / 8 = 2, and the second only column 4, (6 + 7) / 8 = 1. The
        // test against the start keeps the unsigned subtraction from wrapping on narrow pictures.
        const std::uint64_t w = width > kStart[p][0] ? (width - kStart[p][0] + kStep[p][0] - 1) / kStep[p][0] : 0;
        const std::uint64_t h = height > kStart[p][1] ? (height - kStart[p][1] + kStep[p][1] - 1) / kStep[p][1] : 0;
        total += pass_bytes(w, h, bpp);
    }
    return total;
}

}  // namespace

bool png_data_fits_header(std::string_view png) {
    // 33 bytes are the signature and the complete header chunk, which expected_image_bytes reads
    // without checks of its own.
    if (!png_dimensions(png) || png.size() < 33) return false;
    const auto expected = expected_image_bytes(png);
    if (!expected) return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    // The inflated bytes are only counted, so each round overwrites the last and memory stays the
    // same for any picture size.
    unsigned char out[64 * 1024];
    std::uint64_t total = 0;
    int status = Z_OK;
    for (std::size_t at = 8; at + 12 <= png.size() && status != Z_STREAM_END;) {
        const std::uint32_t length = word_at(png, at);
        if (png.substr(at + 4, 4) == "IDAT") {
            // The IDAT chunks together hold one zlib stream, so `stream` carries its state from
            // one chunk to the next.
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(png.data() + at + 8));
            stream.avail_in = length;
            while (stream.avail_in > 0 && status != Z_STREAM_END) {
                stream.next_out = out;
                stream.avail_out = sizeof out;
                status = inflate(&stream, Z_NO_FLUSH);
                if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) break;
                total += sizeof out - stream.avail_out;
                // Stops at the first buffer that goes past the expected length, so a small file
                // that inflates to gigabytes costs little.
                if (total > *expected) break;
                if (status == Z_BUF_ERROR && stream.avail_out != 0) break;
            }
            if (status != Z_OK && status != Z_STREAM_END) break;
            if (total > *expected) break;
        }
        at += 12 + std::size_t(length);
    }
    inflateEnd(&stream);
    // Both must hold: the stream came to its proper end and gave exactly the bytes expected. An
    // 8-bit RGB picture of 2 × 2 needs 2 × (1 + 6) = 14; 13 or 15 fail.
    return status == Z_STREAM_END && total == *expected;
}

std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> data) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr) return std::nullopt;
    const bool written = gdk_pixbuf_loader_write(loader, data.data(), data.size(), nullptr);
    // Closed even when the write failed, as a loader must be before it is released. Closing also
    // reports data that ended too early.
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<RgbaImage> image;
    if (pixbuf != nullptr && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
        gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB) {
        // Either way `rgba` is a reference of our own, so one unref below fits both. Pictures
        // without alpha become fully opaque.
        GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pixbuf) ? g_object_ref(pixbuf)
                                                           : gdk_pixbuf_add_alpha(pixbuf, false, 0, 0, 0);
        const int width = gdk_pixbuf_get_width(rgba);
        const int height = gdk_pixbuf_get_height(rgba);
        const int stride = gdk_pixbuf_get_rowstride(rgba);
        const guint8* src = gdk_pixbuf_read_pixels(rgba);
        image = RgbaImage{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
        image->pixels.resize(static_cast<std::size_t>(width) * height * 4);
        // Copied row by row because the pixbuf's rows may be padded, while the result's are packed
        // at width × 4 bytes.
        for (int y = 0; y < height; ++y)
            std::memcpy(image->pixels.data() + static_cast<std::size_t>(y) * width * 4, src + static_cast<std::size_t>(y) * stride,
                        static_cast<std::size_t>(width) * 4);
        g_object_unref(rgba);
    }
    // The loader owns `pixbuf`, so it is released only after the pixels are copied.
    g_object_unref(loader);
    return image;
}

}  // namespace kova::platform
