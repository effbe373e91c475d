/*
 * Decodes the base64 text first and reaches for the clipboard only when that succeeds, so
 * malformed input is answered without a write.
 */
#include "screenshot/image_clipboard.hpp"

#include "db/connection/codec.hpp"
#include "platform/clipboard.hpp"

namespace kova::screenshot {

Status write_image_clipboard(const std::string& image_base64) {
    auto png = db::decode_base64(image_base64);
    if (!png) return error("the image is not valid standard base64");
    return platform::clipboard::write_png_image(*png);
}

}  // namespace kova::screenshot
