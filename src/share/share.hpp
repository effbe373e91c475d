#pragma once
// Sharing a text where no share sheet exists: it goes to the clipboard.
#include "framework/result.hpp"

#include <string>

namespace kova::share {

// The title and the text on two lines, or the text alone when the title is empty.
std::string shared_text(const std::string& title, const std::string& text);

Status share_text(const std::string& title, const std::string& text);

}  // namespace kova::share
