#pragma once
// The tray picture: the product logo, with a red unread dot near its top-right corner.
#include "platform/rgba_image.hpp"

#include <memory>

namespace kova::native::tray {

// Paints the unread dot (a red disc with a 3-pixel white ring) onto the picture.
void draw_unread_dot(platform::RgbaImage& image);

// The logo with or without the dot; null when the stored PNG cannot be decoded. The PNG is
// decoded once and each variant is made once.
std::shared_ptr<const platform::RgbaImage> tray_icon_image(bool with_dot);

}  // namespace kova::native::tray
