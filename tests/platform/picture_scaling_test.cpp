/*
 * Runs encoded pictures through the scaler and decodes the JPEG it returns to check sizes, colours
 * and refusals. gdk-pixbuf makes the ordinary inputs, libpng the particular kinds of PNG, and a
 * header put together by hand stands for a picture too large to create. Each input is written to a
 * temporary file, and the scaler gets an open descriptor for it. Colours are compared with some
 * room, since JPEG does not keep them exactly.
 */
#include "platform/picture_scaling.hpp"
#include "temp_dir_support.hpp"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace kova {
namespace {

namespace scaling = platform::picture_scaling;
using scaling::Outcome;

// A w × h picture, transparent on its left half and opaque red on its right, encoded as `type`.
std::string half_red(int width, int height, const char* type) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    // Fully transparent, but with black underneath: a scaler that merely dropped the transparency
    // would show black here instead of white.
    gdk_pixbuf_fill(pixbuf, 0x00000000);
    // The sub-picture shares its pixels with the whole one, so filling it paints the right half in
    // place. With an odd width the right half gets the extra column.
    GdkPixbuf* right = gdk_pixbuf_new_subpixbuf(pixbuf, width / 2, 0, width - width / 2, height);
    gdk_pixbuf_fill(right, 0xff0000ff);
    g_object_unref(right);
    gchar* bytes = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &bytes, &size, type, nullptr, nullptr));
    // Copied by its length, as encoded pictures contain zero bytes; the buffer belongs to the
    // caller and is freed next.
    std::string out(bytes, size);
    g_free(bytes);
    g_object_unref(pixbuf);
    return out;
}

// A JPEG whose metadata says it is shown turned a quarter clockwise (orientation 6): an Exif block after
// the start marker.
std::string turned_jpeg(int width, int height) {
    const std::string jpeg = half_red(width, height, "jpeg");
    // The length is given because the block contains zero bytes, at which a plain C string would
    // end. The literal is in pieces because a `\x` escape takes in every hex digit after it:
    // `\x22` directly followed by `E` would be read as one number.
    const std::string exif("\xff\xe1\x00\x22" "Exif\0\0" "MM\x00\x2a\x00\x00\x00\x08" "\x00\x01"
                           "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00" "\x00\x00\x00\x00", 36);
    // The start marker is two bytes long and must stay first, so the block goes in right behind
    // it.
    return jpeg.substr(0, 2) + exif + jpeg.substr(2);
}

// A PNG signature, a whole header chunk stating 70000 × 50000 and the start of the image data (the
// decoder tells the size when it reaches the data), and nothing after it.
std::string huge_png_header() {
    const std::string chunk("IHDR\x00\x01\x11\x70\x00\x00\xc3\x50\x08\x06\x00\x00\x00", 17);
    // A PNG checksum covers the chunk's type and data but not its length, which is why `chunk`
    // begins with the type and the length is added only below. With a wrong checksum the picture
    // could be refused as damaged before its size is looked at.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), uInt(chunk.size()));
    // PNG numbers are stored with the most significant byte first.
    const char check[] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    return std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12) + chunk + std::string(check, 4) +
           std::string("\x00\x00\x00\x10IDAT", 8) + std::string(16, '\0');
}

// A PNG of the kind libpng writes from `type`, `depth` and `interlace`, each pixel's samples from
// `sample(x, y)` (as many as the kind has, each of `depth` bits); `palette` and `transparency` as given.
struct PngKind {
    int type = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    int interlace = PNG_INTERLACE_NONE;
    // Left empty, neither of these two lists is written to the file. Entries of `transparency`
    // belong to the palette entries at the same positions, 0 being invisible and 255 opaque.
    std::vector<png_color> palette;
    std::vector<png_byte> transparency;
};

std::string png_of(int width, int height, const PngKind& kind, const std::function<std::vector<int>(int x, int y)>& sample) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out, [](png_structp p, png_bytep bytes, png_size_t count) {
            // The pointer is the `&out` handed over above, so `out` has to outlive the last write,
            // made by png_write_end.
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(bytes), count);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), kind.depth, kind.type, kind.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!kind.palette.empty()) png_set_PLTE(png, info, kind.palette.data(), int(kind.palette.size()));
    if (!kind.transparency.empty()) png_set_tRNS(png, info, kind.transparency.data(), int(kind.transparency.size()), nullptr);
    png_write_info(png, info);
    // Gives 1 for depth 8 and 2 for depth 16. Depths below 8, where PNG packs several samples into
    // a byte, would give 0 and leave the rows empty.
    const int bytes_per_sample = kind.depth / 8;
    std::vector<std::vector<png_byte>> rows;
    rows.resize(std::size_t(height));
    std::vector<png_bytep> pointers;
    // Samples of two bytes go in with the high byte first, as PNG wants them: 0x1234 becomes 0x12,
    // 0x34.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int value : sample(x, y))
                for (int b = bytes_per_sample - 1; b >= 0; --b) rows[std::size_t(y)].push_back(png_byte(value >> (8 * b)));
        // Taken only once the row is full, since adding to a row may move its bytes.
        pointers.push_back(rows[std::size_t(y)].data());
    }
    // Takes all rows at once because an interlaced picture goes over them in several passes; this
    // call does those passes itself.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Puts the bytes into a file of its own and hands the scaler a descriptor. The file's name has no
// ending and is not passed on, so the format can only be told from the content.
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
    // A loader bound to the JPEG type takes no other format, so reading back also proves that the
    // result is a JPEG.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("jpeg", nullptr);
    EXPECT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(jpeg.data()), jpeg.size(), nullptr));
    EXPECT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
    // The picture belongs to the loader, so everything needed from it is copied out before the
    // loader is released.
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    ReadBack out{gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)};
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    // Rows may be padded, so the step from row to row is the rowstride and not width × channels;
    // only within a row do pixels follow each other closely.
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
    // The target is width, height and JPEG quality.
    auto scaled = picture.scale(half_red(300, 40, "png"), {150, 20, 92});
    ASSERT_EQ(scaled.outcome, Outcome::scaled) << scaled.reason;
    EXPECT_EQ(sizes_of(scaled), (Sizes{300, 40, 150, 20}));
    const ReadBack jpeg = read_back(scaled.jpeg);
    EXPECT_EQ((std::array{jpeg.width, jpeg.height}), (std::array{150, 20}));
    // Transparent parts come out white, not black; opaque parts keep their colour.
    for (int c : jpeg.first) EXPECT_GT(c, 245);
    // The bottom right pixel comes from the opaque red half: nearly full red, with hardly any
    // green or blue.
    EXPECT_GT(jpeg.last[0], 230);
    EXPECT_LT(jpeg.last[1], 25);
    EXPECT_LT(jpeg.last[2], 25);
}

TEST(PictureScaling, ATurnedPictureIsScaledAsShown) {
    Picture picture;
    // Stored 40 × 20 and asked for 20 × 10 as stored; shown turned, it is 20 × 40 and comes out 10 × 20.
    auto scaled = picture.scale(turned_jpeg(40, 20), {20, 10, 92});
    ASSERT_EQ(scaled.outcome, Outcome::scaled) << scaled.reason;
    // The original's size is reported as shown too, not as stored, so both pairs have the same
    // orientation.
    EXPECT_EQ(sizes_of(scaled), (Sizes{20, 40, 10, 20}));
    const ReadBack jpeg = read_back(scaled.jpeg);
    EXPECT_EQ((std::array{jpeg.width, jpeg.height}), (std::array{10, 20}));
}

TEST(PictureScaling, EveryKindOfPngIsLaidOnWhiteInItsColours) {
    using Rgb = std::array<int, 3>;
    struct Case {
        const char* name;
        PngKind kind;
        // The number of samples follows the kind: one for grey or a palette index, two for grey
        // with transparency, three for RGB and four for RGBA.
        std::vector<int> left, right;  // the samples of the picture's two halves
        Rgb first, last;               // the corners of the result
    };
    // The expected corners are the samples laid on white. Black at opacity 128 leaves 255 − 128 =
    // 127 of the white; palette entry 0 has transparency 0, so its red gives way to white; a
    // 16-bit 0xffff becomes 255.
    const Case cases[] = {
        {"grey", {PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, {}, {}}, {64}, {255}, {64, 64, 64}, {255, 255, 255}},
        {"grey with transparency", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE, {}, {}}, {0, 0}, {0, 255}, {255, 255, 255}, {0, 0, 0}},
        {"a palette with a transparent entry", {PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, {{255, 0, 0}, {0, 0, 255}}, {0, 255}},
         {0}, {1}, {255, 255, 255}, {0, 0, 255}},
        {"16 bits a sample", {PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_NONE, {}, {}}, {0xffff, 0, 0}, {0, 0xffff, 0}, {255, 0, 0}, {0, 255, 0}},
        {"half transparent", {PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, {}, {}}, {0, 0, 0, 128}, {0, 0, 255, 255}, {127, 127, 127}, {0, 0, 255}},
        {"interlaced (decoded whole)", {PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_ADAM7, {}, {}}, {255, 0, 0}, {0, 0, 255}, {255, 0, 0}, {0, 0, 255}},
    };
    for (const auto& c : cases) {
        Picture picture;
        // The colour changes at column 20 of 40, which halving turns into exactly column 10 of 20,
        // so no output pixel mixes the two halves.
        auto scaled = picture.scale(png_of(40, 20, c.kind, [&](int x, int) { return x < 20 ? c.left : c.right; }), {20, 10, 92});
        ASSERT_EQ(scaled.outcome, Outcome::scaled) << c.name << ": " << scaled.reason;
        EXPECT_EQ(sizes_of(scaled), (Sizes{40, 20, 20, 10})) << c.name;
        const ReadBack jpeg = read_back(scaled.jpeg);
        EXPECT_EQ((std::array{jpeg.width, jpeg.height}), (std::array{20, 10})) << c.name;
        for (std::size_t i = 0; i < 3; ++i) {
            // A tolerance of 12 levels takes up JPEG's loss, while a wrong channel order or a dark
            // background would miss by far more.
            EXPECT_NEAR(jpeg.first[i], c.first[i], 12) << c.name << " first, channel " << i;
            EXPECT_NEAR(jpeg.last[i], c.last[i], 12) << c.name << " last, channel " << i;
        }
    }
}

TEST(PictureScaling, AStreamedPngComesOutAsTheToolkitScalesIt) {
    // Gradients with varying transparency at a reduction whose sizes share no factor.
    const int width = 301, height = 97, to_width = 200, to_height = 61;
    // Each divisor is the largest value its term reaches (300, 96, 300 + 96 = 396 and 3 × 300 + 96
    // = 996), so the colours span 0 to 255 and the opacity runs from 40 to 255. No pixel is wholly
    // transparent, and every value fits a byte.
    const auto sample = [](int x, int y) {
        return std::vector<int>{x * 255 / 300, y * 255 / 96, (x + y) * 255 / 396, 40 + (x * 3 + y) * 215 / 996};
    };
    Picture picture;
    auto scaled = picture.scale(png_of(width, height, {PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_NONE, {}, {}}, sample), {std::uint32_t(to_width), std::uint32_t(to_height), 92});
    ASSERT_EQ(scaled.outcome, Outcome::scaled) << scaled.reason;
    // The toolkit's way: decoded whole, scaled on white.
    GdkPixbuf* whole = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto values = sample(x, y);
            // Four bytes a pixel here, as this picture has an alpha channel; the two compared
            // further down have three.
            guchar* pixel = gdk_pixbuf_get_pixels(whole) + y * gdk_pixbuf_get_rowstride(whole) + x * 4;
            for (int c = 0; c < 4; ++c) pixel[c] = guchar(values[std::size_t(c)]);
        }
    GdkPixbuf* expected = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, to_width, to_height);
    // This call lays the picture on a checkerboard, and giving white for both colours makes that a
    // plain white ground. The factors are 200/301 and 61/97.
    gdk_pixbuf_composite_color(whole, expected, 0, 0, to_width, to_height, 0, 0, double(to_width) / width, double(to_height) / height,
                               GDK_INTERP_BILINEAR, 255, 0, 0, 1024, 0xffffff, 0xffffff);
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("jpeg", nullptr);
    ASSERT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(scaled.jpeg.data()), scaled.jpeg.size(), nullptr));
    ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
    // Owned by the loader, which is therefore released only after the comparison.
    GdkPixbuf* got = gdk_pixbuf_loader_get_pixbuf(loader);
    ASSERT_EQ(gdk_pixbuf_get_width(got), to_width);
    ASSERT_EQ(gdk_pixbuf_get_height(got), to_height);
    // The same up to JPEG's loss: on average within a few levels, nowhere far off.
    long total = 0;
    // Kept beside the average because a single wrong row or edge would hardly move an average over
    // the whole picture.
    int worst = 0;
    for (int y = 0; y < to_height; ++y)
        for (int x = 0; x < to_width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int a = gdk_pixbuf_get_pixels(got)[y * gdk_pixbuf_get_rowstride(got) + x * 3 + c];
                const int b = gdk_pixbuf_get_pixels(expected)[y * gdk_pixbuf_get_rowstride(expected) + x * 3 + c];
                total += std::abs(a - b);
                worst = std::max(worst, std::abs(a - b));
            }
    // There are 200 × 61 × 3 = 36600 channel values, so the differences may add up to less than
    // 54900.
    EXPECT_LT(double(total) / (to_width * to_height * 3), 1.5);
    EXPECT_LT(worst, 8);
    g_object_unref(loader);
    g_object_unref(expected);
    g_object_unref(whole);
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
    // Each row breaks one rule and keeps to the others. The huge header asks for 10000 × 7142,
    // about a seventh of 70000 × 50000 and so a proper reduction, which leaves the stated size as
    // the reason to refuse. A width of 301 exceeds the picture's 300 by one while the height stays
    // as it is.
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
        // `reason` only has to appear somewhere in the scaler's text, so the rest of the wording
        // may change.
        EXPECT_NE(scaled.reason.find(c.reason), std::string::npos) << c.name << ": " << scaled.reason;
        // A refusal must not hand out a partly written result.
        EXPECT_TRUE(scaled.jpeg.empty()) << c.name;
    }
}

}  // namespace
}  // namespace kova
