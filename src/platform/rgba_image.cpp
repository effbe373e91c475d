#include "platform/rgba_image.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

namespace kova::platform {

std::optional<PixelSize> png_dimensions(std::string_view data) {
    static constexpr std::string_view kSignature{"\x89PNG\r\n\x1a\n", 8};
    if (data.size() < 24 || data.substr(0, 8) != kSignature || data.substr(12, 4) != "IHDR") return std::nullopt;
    auto word = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(data[at + i]);
        return value;
    };
    return PixelSize{word(16), word(20)};
}

std::optional<RgbaImage> decode_png(std::span<const std::uint8_t> data) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader == nullptr) return std::nullopt;
    const bool written = gdk_pixbuf_loader_write(loader, data.data(), data.size(), nullptr);
    const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<RgbaImage> image;
    if (pixbuf != nullptr && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 &&
        gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB) {
        GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(pixbuf) ? g_object_ref(pixbuf)
                                                           : gdk_pixbuf_add_alpha(pixbuf, false, 0, 0, 0);
        const int width = gdk_pixbuf_get_width(rgba);
        const int height = gdk_pixbuf_get_height(rgba);
        const int stride = gdk_pixbuf_get_rowstride(rgba);
        const guint8* src = gdk_pixbuf_read_pixels(rgba);
        image = RgbaImage{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
        image->pixels.resize(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(image->pixels.data() + static_cast<std::size_t>(y) * width * 4, src + static_cast<std::size_t>(y) * stride,
                        static_cast<std::size_t>(width) * 4);
        g_object_unref(rgba);
    }
    g_object_unref(loader);
    return image;
}

}  // namespace kova::platform
