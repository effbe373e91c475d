#pragma once
// The unread total projected onto the widget, the dock badge and the tray.
#include "framework/result.hpp"

#include <cstdint>
#include <string_view>

namespace kova::native::window {

// Remembers the total and projects it.
Status update_unread_count(std::uint32_t count);
// Projects the remembered total again after a window was shown; `phase` names the caller.
Status reapply_last_unread_projection(std::string_view phase);

}  // namespace kova::native::window
