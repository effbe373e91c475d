#pragma once
// The checks of what the main page asks of a child webview: its label, its address and its box.
// Pure functions, no GTK.
#include "framework/result.hpp"
#include "framework/windows.hpp"

#include <string>
#include <string_view>

namespace kova::framework::child_webview_args {

// Boxes are in the main page's logical pixels, rounded to whole pixels.
using Bounds = windows::Rect;
using Point = windows::Point;
using Size = windows::Size;

// `label`: 1 to 128 of ASCII letters, digits, '-', '/', ':' and '_'.
Result<std::string> label(const Json& args);

// `url`: an absolute http or https address with a host.
Result<std::string> url(const Json& args);

// `x` and `y`: finite numbers, at most 32768 away from the page's corner either way.
Result<Point> position(const Json& args);

// `width` and `height`: finite numbers from 1 to 16384.
Result<Size> size(const Json& args);

Result<Bounds> bounds(const Json& args);

// Whether a child webview's page may be an address of this scheme: http and https only.
bool page_allowed(std::string_view uri);

// Whether a frame inside a child webview's page may load it: web addresses and what a page makes
// from data it holds (about:, data:, blob:), never local files or the application's own scheme.
bool frame_allowed(std::string_view uri);

}  // namespace kova::framework::child_webview_args
