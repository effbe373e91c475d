#pragma once
// Opens a file, a folder or an address with the user's default application.
#include "framework/result.hpp"

#include <string>

namespace kova::screenshot {

// http, https, mailto and tel addresses and existing absolute paths; anything else is refused.
Status open_path(const std::string& path);

}  // namespace kova::screenshot
