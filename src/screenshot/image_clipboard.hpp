#pragma once
// Puts a captured PNG on the clipboard.
#include "framework/result.hpp"

#include <string>

namespace kova::screenshot {

// `image_base64`: a PNG in standard base64.
Status write_image_clipboard(const std::string& image_base64);

}  // namespace kova::screenshot
