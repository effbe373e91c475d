#pragma once
// What the program may hand to the system's opener (browser, mail program, file handler): one
// allow-list for links, opened paths and new windows. Web and mail addresses, phone links where
// a caller asks for them, and existing absolute paths; nothing that could read as an option.
#include <string>
#include <string_view>

namespace kova::platform::open_targets {

// http:// and https:// with something after the scheme, mailto: with an address; tel: only when
// `with_tel`. No control characters, never starting with "-". Schemes compare without case.
bool allowed_url(std::string_view url, bool with_tel = false);

enum class Kind { Refused, Url, Path };

// Classifies what `open_path` was given: an allowed URL (tel included), an absolute path naming
// an existing file or folder, or refused (relative paths, missing files, "file:", "javascript:",
// anything starting with "-").
Kind classify(std::string_view target);

}  // namespace kova::platform::open_targets
