#pragma once
// Events from the native side to the pages. Callable from any thread; delivery happens on the
// main loop and does not wait for the pages. A page receives an event only while it listens to
// that name.
#include "framework/result.hpp"

#include <webkit2/webkit2.h>

#include <string_view>

namespace kova::framework::events {

// To the window with this label only (nothing happens when it does not exist).
void emit_to(std::string_view label, std::string_view event, const Json& payload);

// To every window.
void emit_all(std::string_view event, const Json& payload);

// To the page of one web view that is no window (a child webview), now. Main loop only.
void deliver_to_view(WebKitWebView* view, std::string_view event, const Json& payload);

}  // namespace kova::framework::events
