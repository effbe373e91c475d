#pragma once
// What the tray shows for an unread total: status title, tooltip and the menu's first item.
#include <cstdint>
#include <limits>

namespace kova::test {

struct UnreadTexts {
    std::uint32_t count;
    const char* title;
    const char* tooltip;
    const char* menu;
};

inline constexpr UnreadTexts kUnreadTexts[] = {
    {5, "5", "KovaClient个人版 (5)", "未讀消息：5"},
    {1, "1", "KovaClient个人版 (1)", "未讀消息：1"},
    {99, "99", "KovaClient个人版 (99)", "未讀消息：99"},
    {100, "99+", "KovaClient个人版 (100)", "未讀消息：100"},
    {12345, "99+", "KovaClient个人版 (12345)", "未讀消息：12345"},
    {std::numeric_limits<std::uint32_t>::max(), "99+", "KovaClient个人版 (4294967295)", "未讀消息：4294967295"},
    {0, "", "KovaClient个人版", "未讀消息：0"},
};

}  // namespace kova::test
