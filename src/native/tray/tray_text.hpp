#pragma once
// The texts the tray shows for an unread total.
#include <cstdint>
#include <string>

namespace kova::native::tray {

inline constexpr const char* kTrayId = "tray";
inline constexpr const char* kBaseTooltip = "KovaClient个人版";

// Empty at 0, the number for 1 to 99, "99+" from 100. Also the dock badge label.
std::string format_status_item_title(std::uint32_t count);
// The base tooltip, followed by " (<count>)" when there are unread messages.
std::string tray_tooltip(std::uint32_t count);
// "未讀消息：<count>".
std::string tray_menu_text(std::uint32_t count);

}  // namespace kova::native::tray
