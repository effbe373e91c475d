#pragma once
#include <string_view>

namespace kova::http {

// The standard reason phrase of a status code, or empty text for a code that has none.
std::string_view status_text(unsigned status);

}  // namespace kova::http
