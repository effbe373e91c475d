#pragma once
// The tray icon and its menu.
#include "framework/result.hpp"

#include <cstdint>

namespace kova::native::tray {

// Builds the tray once at start-up (main loop). A failure stops start-up.
Status setup_tray();
// Shows the unread total in the tooltip, the icon's dot, the status title and the menu.
Status update_tray_unread_count(std::uint32_t count);

}  // namespace kova::native::tray
