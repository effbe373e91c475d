#include "native/tray/tray_icon.hpp"
#include "native/tray/tray_text.hpp"
#include "unread_texts.hpp"

#include <gtest/gtest.h>

#include <array>

namespace kova::native::tray {
namespace {

TEST(TrayTexts, Table) {
    for (const auto& c : test::kUnreadTexts) {
        EXPECT_EQ(format_status_item_title(c.count), c.title) << c.count;
        EXPECT_EQ(tray_tooltip(c.count), c.tooltip) << c.count;
        EXPECT_EQ(tray_menu_text(c.count), c.menu) << c.count;
    }
}

platform::RgbaImage blank(std::uint32_t w, std::uint32_t h) {
    return {w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 4, 0)};
}

std::array<std::uint8_t, 4> at(const platform::RgbaImage& image, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

constexpr std::array<std::uint8_t, 4> kRed{232, 64, 38, 255};
constexpr std::array<std::uint8_t, 4> kWhite{255, 255, 255, 255};
constexpr std::array<std::uint8_t, 4> kUntouched{0, 0, 0, 0};

TEST(UnreadDot, GeometryOnTheLogoSize) {
    auto image = blank(1024, 1024);
    draw_unread_dot(image);
    // r = 164, centre (775, 249)
    struct Case { std::uint32_t x, y; std::array<std::uint8_t, 4> colour; };
    const Case cases[] = {
        {775, 249, kRed}, {775 + 164, 249, kRed}, {775 + 165, 249, kWhite}, {775 + 167, 249, kWhite},
        {775 + 168, 249, kUntouched}, {775, 249 - 167, kWhite}, {775, 249 - 168, kUntouched}, {0, 0, kUntouched},
    };
    for (const auto& c : cases) EXPECT_EQ(at(image, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(UnreadDot, SmallPictureKeepsItsMarginsAndStaysInside) {
    auto image = blank(20, 20);
    draw_unread_dot(image);
    // r = round(3.2) = 3, margins 6: centre (11, 9); the ring reaches x = 17, y = 3.
    EXPECT_EQ(at(image, 11, 9), kRed);
    EXPECT_EQ(at(image, 17, 9), kWhite);
    EXPECT_EQ(at(image, 18, 9), kUntouched);
    auto tiny = blank(3, 2);
    draw_unread_dot(tiny);  // the dot lies outside: nothing is painted, nothing is overrun
    EXPECT_EQ(tiny.pixels, blank(3, 2).pixels);
}

TEST(TrayIconImage, DecodedOnceInBothVariants) {
    auto plain = tray_icon_image(false);
    auto dotted = tray_icon_image(true);
    ASSERT_TRUE(plain);
    ASSERT_TRUE(dotted);
    // Kept at tray size, not at the 1024 pixels of the packed logo.
    EXPECT_EQ(plain->width, 128u);
    EXPECT_EQ(plain->height, 128u);
    EXPECT_EQ(plain.get(), tray_icon_image(false).get());
    EXPECT_EQ(dotted.get(), tray_icon_image(true).get());
    EXPECT_EQ(at(*dotted, 98, 30), kRed);
    EXPECT_NE(at(*plain, 98, 30), kRed);
    // The logo survives the shrinking: its middle is opaque, as in the packed picture.
    EXPECT_EQ(plain->pixels[(64 * 128 + 64) * 4 + 3], 255);
}

}  // namespace
}  // namespace kova::native::tray
