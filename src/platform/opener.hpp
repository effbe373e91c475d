#pragma once
// Hands an address or a file to the application the user's desktop has chosen for it (GIO's
// default handlers, as set in mimeapps.list). No shell and no command line are built. Callers
// check the target against the open_targets allow-list first.
#include "framework/result.hpp"

#include <string>

namespace kova::platform::opener {

// A URL (http, https, mailto, tel).
Status open_url(const std::string& url);

// An existing file or folder, by absolute path.
Status open_file(const std::string& path);

}  // namespace kova::platform::opener
