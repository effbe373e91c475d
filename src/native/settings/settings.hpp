#pragma once
// The desktop preferences the pages push to the native side: launch at login and the toggle
// shortcut. Nothing is stored here; the autostart entry and the key grab are the state.
#include "framework/result.hpp"

#include <string>

namespace kova::native::settings {

Result<Json> get_launch_at_login_enabled();
Result<Json> set_launch_at_login_enabled(bool enabled);

// Trims the text; blank fails with "shortcut is required". The new shortcut replaces the current
// one only once it is registered; a rejected text leaves the current one working.
Result<Json> register_toggle_main_window_shortcut(const std::string& shortcut);
Result<Json> unregister_toggle_main_window_shortcut();

}  // namespace kova::native::settings
