#include "platform/picture_scaling.hpp"
#include "temp_dir_support.hpp"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <string>

namespace kova {
namespace {

namespace scaling = platform::picture_scaling;
using scaling::Outcome;

// A w × h picture, transparent on its left half and opaque red on its right, encoded as `type`.
std::string half_red(int width, int height, const char* type) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    gdk_pixbuf_fill(pixbuf, 0x00000000);
    GdkPixbuf* right = gdk_pixbuf_new_subpixbuf(pixbuf, width / 2, 0, width - width / 2, height);
    gdk_pixbuf_fill(right, 0xff0000ff);
    g_object_unref(right);
    gchar* bytes = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &bytes, &size, type, nullptr, nullptr));
    std::string out(bytes, size);
    g_free(bytes);
    g_object_unref(pixbuf);
    return out;
}

// A JPEG whose metadata says it is shown turned a quarter clockwise (orientation 6): an Exif block after
// the start marker.
std::string turned_jpeg(int width, int height) {
    const std::string jpeg = half_red(width, height, "jpeg");
    const std::string exif("\xff\xe1\x00\x22" "Exif\0\0" "MM\x00\x2a\x00\x00\x00\x08" "\x00\x01"
                           "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00" "\x00\x00\x00\x00", 36);
    return jpeg.substr(0, 2) + exif + jpeg.substr(2);
}

// A PNG signature, a whole header chunk stating 70000 × 50000 and the start of the image data (the
// decoder tells the size when it reaches the data), and nothing after it.
std::string huge_png_header() {
    const std::string chunk("IHDR\x00\x01\x11\x70\x00\x00\xc3\x50\x08\x06\x00\x00\x00", 17);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()));
    const char check[] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    return std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12) + chunk + std::string(check, 4) +
           std::string("\x00\x00\x00\x10IDAT", 8) + std::string(16, '\0');
}

struct Picture {
    testing::TempDir dir;
    scaling::Scaled scale(const std::string& bytes, scaling::Target target) {
        const auto file = dir.path() / "picked";
        testing::write_file(file, bytes);
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        auto scaled = scaling::scale_to_jpeg(fd, target);
        ::close(fd);
        return scaled;
    }
};

// The original's and the result's width and height.
using Sizes = std::array<std::uint32_t, 4>;
Sizes sizes_of(const scaling::Scaled& scaled) {
    return {scaled.original_width, scaled.original_height, scaled.width, scaled.height};
}

// The JPEG read back: its size and the colour of two pixels.
struct ReadBack {
    int width = 0;
    int height = 0;
    std::array<int, 3> first{};
    std::array<int, 3> last{};
};

ReadBack read_back(const std::string& jpeg) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("jpeg", nullptr);
    EXPECT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(jpeg.data()), jpeg.size(), nullptr));
    EXPECT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    ReadBack out{gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)};
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* last = pixels + (out.height - 1) * gdk_pixbuf_get_rowstride(pixbuf) + (out.width - 1) * channels;
    for (int c = 0; c < 3; ++c) {
        out.first[std::size_t(c)] = pixels[c];
        out.last[std::size_t(c)] = last[c];
    }
    g_object_unref(loader);
    return out;
}

TEST(PictureScaling, ScalesOnWhiteIntoAJpegOfTheAskedSize) {
    Picture picture;
    auto scaled = picture.scale(half_red(300, 40, "png"), {150, 20, 92});
    ASSERT_EQ(scaled.outcome, Outcome::scaled) << scaled.reason;
    EXPECT_EQ(sizes_of(scaled), (Sizes{300, 40, 150, 20}));
    const ReadBack jpeg = read_back(scaled.jpeg);
    EXPECT_EQ((std::array{jpeg.width, jpeg.height}), (std::array{150, 20}));
    // Transparent parts come out white, not black; opaque parts keep their colour.
    for (int c : jpeg.first) EXPECT_GT(c, 245);
    EXPECT_GT(jpeg.last[0], 230);
    EXPECT_LT(jpeg.last[1], 25);
    EXPECT_LT(jpeg.last[2], 25);
}

TEST(PictureScaling, ATurnedPictureIsScaledAsShown) {
    Picture picture;
    // Stored 40 × 20 and asked for 20 × 10 as stored; shown turned, it is 20 × 40 and comes out 10 × 20.
    auto scaled = picture.scale(turned_jpeg(40, 20), {20, 10, 92});
    ASSERT_EQ(scaled.outcome, Outcome::scaled) << scaled.reason;
    EXPECT_EQ(sizes_of(scaled), (Sizes{20, 40, 10, 20}));
    const ReadBack jpeg = read_back(scaled.jpeg);
    EXPECT_EQ((std::array{jpeg.width, jpeg.height}), (std::array{10, 20}));
}

TEST(PictureScaling, RefusesWhatIsNoPictureToScale) {
    const std::string png = half_red(300, 40, "png");
    struct Case {
        const char* name;
        std::string bytes;
        scaling::Target target;
        Outcome outcome;
        const char* reason;
    };
    const Case cases[] = {
        {"a PNG cut short", png.substr(0, png.size() / 2), {150, 20, 92}, Outcome::refused, ""},
        {"a header stating 3.5 billion pixels", huge_png_header(), {10000, 7142, 92}, Outcome::refused, "more than can be decoded"},
        {"a size larger than the picture", png, {301, 40, 92}, Outcome::refused, "not a reduction"},
        {"a size of nothing", png, {0, 20, 92}, Outcome::refused, "not a reduction"},
        {"quality 0", png, {150, 20, 0}, Outcome::refused, "quality"},
        {"text named as a picture", "not a picture at all", {150, 20, 92}, Outcome::unknown_format, ""},
    };
    for (const auto& c : cases) {
        Picture picture;
        auto scaled = picture.scale(c.bytes, c.target);
        EXPECT_EQ(scaled.outcome, c.outcome) << c.name << ": " << scaled.reason;
        EXPECT_NE(scaled.reason.find(c.reason), std::string::npos) << c.name << ": " << scaled.reason;
        EXPECT_TRUE(scaled.jpeg.empty()) << c.name;
    }
}

}  // namespace
}  // namespace kova
