#pragma once
// The framework's side of the window registry: the application registers the definitions and
// the GtkApplication, the IPC and event code look windows up by their web view. Main loop only.
#include "framework/result.hpp"
#include "framework/window_definition.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kova::framework::window_host {

void set_application(GtkApplication* app);
void set_definitions(std::vector<WindowDefinition> definitions);
const std::vector<WindowDefinition>& definitions();

// Creates the window and its web view from a definition; fails when the label is taken.
Status create_window(const WindowDefinition& definition);

GtkWindow* window_of(std::string_view label);
WebKitWebView* view_of(std::string_view label);
// The layer above the page that holds its child webviews; null for a window without one.
GtkOverlay* overlay_of(std::string_view label);
std::optional<std::string> label_of(WebKitWebView* view);
std::vector<std::pair<std::string, WebKitWebView*>> all_views();

}  // namespace kova::framework::window_host
