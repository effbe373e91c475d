#pragma once
// What the program may hand to the system's opener (browser, mail program, file handler): one
// allow-list for links, opened paths and new windows. Web and mail addresses, phone links where
// a caller asks for them, and files inside the folders the program saves into; nothing that could
// read as an option.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kova::platform::open_targets {

// http:// and https:// with something after the scheme, mailto: with an address; tel: only when
// `with_tel`. No control characters, never starting with "-". Schemes compare without case.
bool allowed_url(std::string_view url, bool with_tel = false);

enum class Kind { Refused, Url, Path };

struct Target {
    Kind kind = Kind::Refused;
    // The URL as given, or the path with every link resolved: what the opener is handed.
    std::string value;
};

// Classifies what `open_path` was given: an allowed URL (tel included), an absolute path that,
// once every link in it is resolved, names an existing file or folder inside one of `roots` (the
// folders the program itself saves into), or refused (relative paths, missing files, paths that
// lead elsewhere, "file:", "javascript:", anything starting with "-").
Target classify(std::string_view target, const std::vector<std::filesystem::path>& roots);

}  // namespace kova::platform::open_targets
