#include "framework/external_links.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace kova::framework::external_links {
namespace {

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
}

}  // namespace

bool allowed(std::string_view url) {
    if (url.empty() || url.front() == '-') return false;
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) return false;
    for (std::string_view scheme : {"http://", "https://"})
        if (starts_with_nocase(url, scheme)) return url.size() > scheme.size();
    return starts_with_nocase(url, "mailto:") && url.size() > 7;
}

Status open(std::string_view url) {
    if (!allowed(url)) return error("refused to open " + std::string(url));
    std::string target(url);
    gchar* argv[] = {const_cast<gchar*>("xdg-open"), target.data(), nullptr};
    GError* failure = nullptr;
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, &failure)) {
        std::string text = failure->message;
        g_error_free(failure);
        return error("cannot open " + target + ": " + text);
    }
    return ok_status();
}

}  // namespace kova::framework::external_links
