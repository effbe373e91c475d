#pragma once
// Byte-level checks and encodings of the database bridge: strict standard base64 and UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace kova::db {

// Standard base64 (RFC 4648 alphabet with '+' and '/') with '=' padding.
std::string encode_base64(std::string_view bytes);

// Decodes standard base64 only in its canonical form: length a multiple of four, padding present
// and only at the end, no white space, no set bits left over in the last character.
std::optional<std::string> decode_base64(std::string_view text);

// True when `bytes` is well-formed UTF-8: shortest forms only, no surrogates, nothing above
// U+10FFFF. NUL is an ordinary character.
bool is_valid_utf8(std::string_view bytes);

}  // namespace kova::db
