/*
 * Sorts a string into a URL that may be opened, a path that may be opened, or a refusal. URLs are
 * tried first by scheme; what is left must be an absolute path that exists and, with links
 * resolved, lies at or below one of the given roots. Anything that fails a step falls through to
 * the default Target, which is a refusal.
 */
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

// Bytes from 0x80 up pass, so UTF-8 text is accepted.
bool has_control(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// `path` and `root` are both fully resolved: is `path` the root or below it?
bool inside(const std::filesystem::path& path, const std::filesystem::path& root) {
    // Compares whole path components, not characters: with root /srv/out, /srv/out/a is inside and
    // /srv/outer/a is not.
    auto [root_end, path_at] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    (void)path_at;
    return root_end == root.end();
}

}  // namespace

bool allowed_url(std::string_view url, bool with_tel) {
    if (url.empty() || url.front() == '-' || has_control(url)) return false;
    for (std::string_view scheme : {"http://", "https://"})
        if (starts_with_nocase(url, scheme)) return url.size() > scheme.size();
    if (starts_with_nocase(url, "mailto:")) return url.size() > 7;
    return with_tel && starts_with_nocase(url, "tel:") && url.size() > 4;
}

Target classify(std::string_view target, const std::vector<std::filesystem::path>& roots) {
    if (allowed_url(target, true)) return {Kind::Url, std::string(target)};
    if (target.empty() || target.front() != '/' || has_control(target)) return {};
    // Resolved before the check and handed on resolved, so no link in the path can point elsewhere.
    std::error_code failure;
    const auto resolved = std::filesystem::canonical(std::filesystem::path(target), failure);
    if (failure) return {};
    for (const auto& root : roots) {
        const auto real_root = std::filesystem::canonical(root, failure);
        // A root that cannot be resolved is skipped and the remaining ones are still tried.
        if (!failure && inside(resolved, real_root)) return {Kind::Path, resolved.string()};
    }
    return {};
}

}  // namespace kova::platform::open_targets
