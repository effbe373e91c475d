#include "platform/open_targets.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kova::platform::open_targets {
namespace {

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

bool has_control(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

}  // namespace

bool allowed_url(std::string_view url, bool with_tel) {
    if (url.empty() || url.front() == '-' || has_control(url)) return false;
    for (std::string_view scheme : {"http://", "https://"})
        if (starts_with_nocase(url, scheme)) return url.size() > scheme.size();
    if (starts_with_nocase(url, "mailto:")) return url.size() > 7;
    return with_tel && starts_with_nocase(url, "tel:") && url.size() > 4;
}

Kind classify(std::string_view target) {
    if (allowed_url(target, true)) return Kind::Url;
    if (target.empty() || target.front() != '/' || has_control(target)) return Kind::Refused;
    std::error_code failure;
    return std::filesystem::exists(std::filesystem::path(target), failure) ? Kind::Path : Kind::Refused;
}

}  // namespace kova::platform::open_targets
