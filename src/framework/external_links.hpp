#pragma once
// Links that leave the application go to the system's handler (the browser, the mail program)
// through the shared allow-list (http, https and mailto here), passed as a single argument.
#include "framework/result.hpp"

#include <string_view>

namespace kova::framework::external_links {

bool allowed(std::string_view url);

// Hands an allowed URL to xdg-open; refuses anything else.
Status open(std::string_view url);

// What a page asked to open elsewhere (a link leaving its window, a new window): opened only when the
// user asked for it (a click or a key press) and a few a second at most, so a page cannot make the
// system open things on its own, nor a flood of them. Main loop only.
void hand_over(std::string_view url, bool user_gesture);

}  // namespace kova::framework::external_links
