#pragma once
// The mini-app bridge plugin: gives every page the KovaAPI object through which mini-apps
// reach the workspace. It has no commands and no state; requests travel between pages.
#include "framework/plugins.hpp"

#include <string_view>

namespace kova::nubo_bridge {

inline constexpr std::string_view kPluginName = "kova-nubo-bridge";
// The event by which a mini-app in a child webview sends its requests to the main window.
inline constexpr std::string_view kRequestEvent = "nubo-bridge-request";

std::string_view bridge_script();

framework::plugins::Plugin init();

}  // namespace kova::nubo_bridge
