#pragma once
// The web view of one application window: served from the application origin, with the page
// interface injected into its top frame, the command channel and the navigation rules. Main loop only.
#include "framework/window_definition.hpp"

#include <webkit2/webkit2.h>

namespace kova::framework::webview {

WebKitWebView* create(const WindowDefinition& definition);

}  // namespace kova::framework::webview
