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
        auto dotted = std::make_shared<platform::RgbaImage>(*decoded);
        draw_unread_dot(*dotted);
        all.plain = std::make_shared<const platform::RgbaImage>(std::move(*decoded));
        all.dotted = std::move(dotted);
    });
    return with_dot ? all.dotted : all.plain;
}

}  // namespace kova::native::tray
