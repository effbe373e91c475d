#pragma once
// The set-up hook and the reactions to window events and a second launch.
#include "framework/result.hpp"
#include "framework/windows.hpp"

namespace kova::lib {

// Runs once on the main loop after both windows exist. An error stops start-up.
Status setup();

// Main-window reactions; events of other windows are ignored.
void on_window_event(framework::windows::Event& event);

// The user started the program again while it runs.
void on_second_launch();

}  // namespace kova::lib
