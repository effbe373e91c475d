#pragma once
// Small text rules shared by the proxy's parts.
#include <string>
#include <string_view>

namespace kova::http {

// ASCII letters in lower case; every other byte unchanged.
std::string lower_ascii(std::string_view text);

// Without spaces, tabs and line-break bytes at either end.
std::string_view trim_whitespace(std::string_view text);

// An HTTP token (method names, header names): one or more of the token characters.
bool is_token(std::string_view text);

}  // namespace kova::http
