#pragma once
// Window control's toggle of the main window, which the shortcut starts. Provided by the window
// module; the stand-in below keeps the program linking until that module defines it.
#include "framework/result.hpp"

namespace kova::native::window {

Status toggle_main_window();

}  // namespace kova::native::window
