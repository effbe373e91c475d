#pragma once
// The tray icon and its menu.
#include "framework/result.hpp"

namespace kova::native::tray {

Status setup_tray();

}  // namespace kova::native::tray
