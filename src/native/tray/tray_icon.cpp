#include "native/tray/tray_icon.hpp"

#include "native/tray/tray_logo.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kova::native::tray {
namespace {

struct Pictures {
    std::once_flag decoded;
    std::shared_ptr<const platform::RgbaImage> plain;
    std::shared_ptr<const platform::RgbaImage> dotted;
};

Pictures& pictures() {
    static Pictures value;
    return value;
}

void paint(platform::RgbaImage& image, std::int64_t x, std::int64_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + static_cast<std::size_t>(x)) * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
}

// Trays draw their icon at 16 to 48 pixels, twice that on dense screens. The packed logo is 1024
// pixels square: kept at that size, the plain and the dotted picture held 8 MiB for the whole run.
constexpr std::uint32_t kIconSize = 128;

// Area average down to at most `size` pixels a side, keeping the aspect; colours are weighted by
// their alpha so transparent pixels do not darken the edges.
platform::RgbaImage shrink(const platform::RgbaImage& image, std::uint32_t size) {
    if (image.width <= size && image.height <= size) return image;
    const std::uint32_t longest = std::max(image.width, image.height);
    platform::RgbaImage out;
    out.width = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t(image.width) * size / longest));
    out.height = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t(image.height) * size / longest));
    out.pixels.resize(std::size_t(out.width) * out.height * 4);
    for (std::uint32_t oy = 0; oy < out.height; ++oy) {
        const std::uint32_t y0 = oy * image.height / out.height, y1 = (oy + 1) * image.height / out.height;
        for (std::uint32_t ox = 0; ox < out.width; ++ox) {
            const std::uint32_t x0 = ox * image.width / out.width, x1 = (ox + 1) * image.width / out.width;
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (std::uint32_t y = y0; y < y1; ++y)
                for (std::uint32_t x = x0; x < x1; ++x) {
                    const std::uint8_t* p = image.pixels.data() + (std::size_t(y) * image.width + x) * 4;
                    for (int c = 0; c < 3; ++c) sum[c] += std::uint64_t(p[c]) * p[3];
                    sum[3] += p[3];
                }
            const std::uint64_t count = std::uint64_t(y1 - y0) * (x1 - x0);
            std::uint8_t* q = out.pixels.data() + (std::size_t(oy) * out.width + ox) * 4;
            for (int c = 0; c < 3; ++c) q[c] = sum[3] ? static_cast<std::uint8_t>(sum[c] / sum[3]) : 0;
            q[3] = static_cast<std::uint8_t>(sum[3] / count);
        }
    }
    return out;
}

}  // namespace

void draw_unread_dot(platform::RgbaImage& image) {
    const std::int64_t w = image.width;
    const std::int64_t h = image.height;
    const auto r = static_cast<std::int64_t>(std::round(0.16f * static_cast<float>(std::min(w, h))));
    const std::int64_t mx = std::max<std::int64_t>(w / 12, 6);
    const std::int64_t my = std::max<std::int64_t>(h / 12, 6);
    const std::int64_t cx = w - r - mx;
    const std::int64_t cy = r + my;
    const std::int64_t ring = (r + 3) * (r + 3);
    for (std::int64_t y = std::max<std::int64_t>(cy - r - 3, 0); y <= std::min(cy + r + 3, h - 1); ++y)
        for (std::int64_t x = std::max<std::int64_t>(cx - r - 3, 0); x <= std::min(cx + r + 3, w - 1); ++x) {
            const std::int64_t d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= r * r) paint(image, x, y, 232, 64, 38);
            else if (d2 <= ring) paint(image, x, y, 255, 255, 255);
        }
}

std::shared_ptr<const platform::RgbaImage> tray_icon_image(bool with_dot) {
    Pictures& all = pictures();
    std::call_once(all.decoded, [&all] {
        auto decoded = platform::decode_png(tray_logo_png());
        if (!decoded) return;
        auto plain = shrink(*decoded, kIconSize);
        decoded.reset();
        auto dotted = std::make_shared<platform::RgbaImage>(plain);
        draw_unread_dot(*dotted);
        all.plain = std::make_shared<const platform::RgbaImage>(std::move(plain));
        all.dotted = std::move(dotted);
    });
    return with_dot ? all.dotted : all.plain;
}

}  // namespace kova::native::tray
