#pragma once
// Links that leave the application go to the system's handler (the browser, the mail program)
// through the shared allow-list (http, https and mailto here), passed as a single argument.
#include "framework/result.hpp"

#include <string_view>

namespace kova::framework::external_links {

bool allowed(std::string_view url);

// Hands an allowed URL to xdg-open; refuses anything else.
Status open(std::string_view url);

}  // namespace kova::framework::external_links
