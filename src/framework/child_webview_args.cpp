/*
 * Turns the JSON arguments of a request into checked values, or into an error text for the first
 * check that fails. Numbers go through one reader that rejects missing, non-numeric and non-finite
 * values, and their ranges are tested before rounding, so the casts to int always fit. Addresses
 * are judged by their lower-cased scheme; url also asks for a host and no control characters.
 */
#include "framework/child_webview_args.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kova::framework::child_webview_args {
namespace {

constexpr std::size_t kLongestLabel = 128;
constexpr double kFarthest = 32768;
constexpr double kLargest = 16384;

Result<double> number(const Json& args, const char* key) {
    // The tests run left to right, so the value is looked up only in an object that has the key.
    if (!args.is_object() || !args.contains(key) || !args[key].is_number()) return error(std::string("missing or invalid `") + key + "`");
    double value = args[key].get<double>();
    if (!std::isfinite(value)) return error(std::string("missing or invalid `") + key + "`");
    return value;
}

std::string scheme_of(std::string_view uri) {
    auto colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string scheme(uri.substr(0, colon));
    bool valid = std::isalpha(static_cast<unsigned char>(scheme[0])) &&
                 std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
    if (!valid) return {};
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme;
}

// "//" and a host before the path, port, query or fragment; no user information ("user@host" hides
// where an address really goes).
bool has_host(std::string_view uri) {
    // Expects a colon in the address; url makes sure of it by calling page_allowed first.
    auto colon = uri.find(':');
    auto rest = uri.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return false;
    rest.remove_prefix(2);
    auto end = rest.find_first_of("/?#");
    auto authority = rest.substr(0, end);
    if (authority.find('@') != std::string_view::npos) return false;
    // Cuts off the port: "host:80" gives "host", and ":80" gives nothing and is refused. A closing
    // bracket at the end means the last colon belongs to an IPv6 address, so "[::1]" stays whole.
    // An empty authority has no colon, so back() is not reached.
    auto host = authority.substr(0, authority.rfind(':') == std::string_view::npos || authority.back() == ']' ? authority.size() : authority.rfind(':'));
    return !host.empty();
}

}  // namespace

Result<std::string> label(const Json& args) {
    if (!args.is_object() || !args.contains("label") || !args["label"].is_string()) return error("missing or invalid `label`");
    auto text = args["label"].get<std::string>();
    // The length counts bytes, and the empty test is needed because all_of accepts an empty text.
    bool valid = !text.empty() && text.size() <= kLongestLabel && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '/' || c == ':' || c == '_';
    });
    if (!valid) return error("invalid `label`");
    return text;
}

Result<std::string> url(const Json& args) {
    if (!args.is_object() || !args.contains("url") || !args["url"].is_string()) return error("missing or invalid `url`");
    auto text = args["url"].get<std::string>();
    // Spaces count as controls here too; the text is refused rather than trimmed, and an accepted
    // one is returned unchanged.
    bool controls = std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
    if (controls || !page_allowed(text) || !has_host(text)) return error("only http and https pages may be shown");
    return text;
}

Result<Point> position(const Json& args) {
    auto x = number(args, "x");
    if (!x) return error(x.error());
    auto y = number(args, "y");
    if (!y) return error(y.error());
    if (std::abs(*x) > kFarthest || std::abs(*y) > kFarthest) return error("position out of range");
    // Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11.
    return Point{int(std::lround(*x)), int(std::lround(*y))};
}

Result<Size> size(const Json& args) {
    auto width = number(args, "width");
    if (!width) return error(width.error());
    auto height = number(args, "height");
    if (!height) return error(height.error());
    // Tested on the unrounded value: 0.6 is refused although it would round to 1.
    if (*width < 1 || *height < 1 || *width > kLargest || *height > kLargest) return error("size out of range");
    return Size{int(std::lround(*width)), int(std::lround(*height))};
}

// Position is checked first, so its error is the one reported when both parts are wrong.
Result<Bounds> bounds(const Json& args) {
    auto at = position(args);
    if (!at) return error(at.error());
    auto extent = size(args);
    if (!extent) return error(extent.error());
    return Bounds{at->x, at->y, extent->width, extent->height};
}

// Looks at the scheme alone, so "http:" passes here but not in url.
bool page_allowed(std::string_view uri) {
    auto scheme = scheme_of(uri);
    return scheme == "http" || scheme == "https";
}

bool frame_allowed(std::string_view uri) {
    auto scheme = scheme_of(uri);
    return scheme == "http" || scheme == "https" || scheme == "about" || scheme == "data" || scheme == "blob";
}

}  // namespace kova::framework::child_webview_args
