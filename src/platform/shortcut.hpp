#pragma once
// One system-wide keyboard shortcut, grabbed on the X11 root window.
#include "framework/result.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace kova::platform::shortcut {

// The GTK accelerator for a shortcut text of modifiers and one key joined by "+"
// ("Ctrl+Alt+S" -> "<Control><Alt>s"). Modifiers: Ctrl/Control, CommandOrControl (Control
// here), Command/Cmd/Super/Meta, Alt/Option, Shift; keys: a character, F1-F24, browser key
// names ("ArrowUp", "PageDown", ...) and key codes ("KeyS", "Digit1", ...). Case does not matter.
Result<std::string> to_accelerator(std::string_view text);

// Grabs the shortcut; `on_press` runs on the main loop at each press (never at the release).
// The grab replaces the current one only once it is taken; when it cannot be taken the current
// one stays.
Status register_shortcut(std::string_view text, std::function<void()> on_press);

// Releases the grab, if any.
Status unregister_all();

}  // namespace kova::platform::shortcut
