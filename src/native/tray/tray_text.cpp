#include "native/tray/tray_text.hpp"

namespace kova::native::tray {

std::string format_status_item_title(std::uint32_t count) {
    if (count == 0) return "";
    if (count >= 100) return "99+";
    return std::to_string(count);
}

std::string tray_tooltip(std::uint32_t count) {
    if (count == 0) return kBaseTooltip;
    return std::string(kBaseTooltip) + " (" + std::to_string(count) + ")";
}

std::string tray_menu_text(std::uint32_t count) { return "未讀消息：" + std::to_string(count); }

}  // namespace kova::native::tray
