#pragma once
// Decodes a response body to UTF-8 text by the charset its content type names. Bytes that do
// not decode become U+FFFD; decoding never fails.
#include <string>
#include <string_view>

namespace kova::http {

std::string decode_body(std::string_view bytes, std::string_view content_type);

// The value of the charset parameter of a content type, lower case, or empty text.
std::string charset_of(std::string_view content_type);

}  // namespace kova::http
