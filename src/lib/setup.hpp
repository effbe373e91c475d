#pragma once
// The set-up hook and the reactions to window events and a second launch.
#include "framework/result.hpp"
#include "framework/windows.hpp"

namespace kova::lib {

// Runs once on the main loop after both windows exist. An error stops start-up.
Status setup();
// Runs once on the main loop after the main window's first page has loaded: the tray, the widget,
// the desktop entry and the main window's size rules. A tray that cannot be made stops the program.
void after_first_page();

// Main-window reactions; events of other windows are ignored.
void on_window_event(framework::windows::Event& event);

// The user started the program again while it runs.
void on_second_launch();

}  // namespace kova::lib
