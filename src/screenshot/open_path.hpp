#pragma once
// Opens a file, a folder or an address with the user's default application.
#include "framework/result.hpp"

#include <string>

namespace kova::screenshot {

// http, https, mailto and tel addresses, and existing files and folders inside the user's download
// folder, where the program saves what it downloads (checked after resolving every link). A path
// anywhere else, even one that exists, is refused: the page may pass addresses that came from
// messages, and those must never open a local file.
Status open_path(const std::string& path);

}  // namespace kova::screenshot
