// The tray as a desktop panel sees it: a StatusNotifierItem with a dbusmenu, read back over a
// private session bus by a host script, and the dock badge signal heard by a listener.
#include "bus_support.hpp"
#include "native/tray/tray.hpp"
#include "native/window/unread.hpp"
#include "platform/badge.hpp"
#include "platform/tray.hpp"
#include "unread_texts.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kova::native::tray {
namespace {

using nlohmann::json;

json dump() { return json::parse(test::run_pumping({"/usr/bin/python3", test::helper("sni_probe.py"), "dump"})); }

bool is_red(const json& argb) { return argb[0] == 255 && argb[1] > 200 && argb[2] < 100 && argb[3] < 100; }

class TrayOnTheBus : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(setup_tray().ok()); }
};

TEST_F(TrayOnTheBus, MenuOrderTextsAndEnabledFlags) {
    ASSERT_EQ(platform::tray::backend(), platform::tray::Backend::StatusNotifierItem);
    ASSERT_TRUE(update_tray_unread_count(0).ok());
    const json state = dump();
    EXPECT_EQ(state["id"], "tray");
    EXPECT_EQ(state["status"], "Active");
    EXPECT_EQ(state["item_is_menu"], false);  // left click activates, the menu opens on a right click
    EXPECT_EQ(state["menu"]["children_display"], "submenu");
    const json expected = json::parse(R"([
        {"type": "standard", "label": "未讀消息：0", "enabled": false},
        {"type": "separator", "label": "", "enabled": true},
        {"type": "standard", "label": "显示主窗口", "enabled": true},
        {"type": "standard", "label": "隐藏到浮窗", "enabled": true},
        {"type": "standard", "label": "显示浮窗", "enabled": true},
        {"type": "standard", "label": "隐藏浮窗", "enabled": true},
        {"type": "standard", "label": "打开开发者工具", "enabled": true},
        {"type": "standard", "label": "退出", "enabled": true}
    ])");
    json items = state["menu"]["items"];
    for (auto& item : items) item.erase("id");
    EXPECT_EQ(items, expected);
}

TEST_F(TrayOnTheBus, UnreadCountReachesTooltipTitleMenuAndDot) {
    for (const auto& c : test::kUnreadTexts) {
        ASSERT_TRUE(update_tray_unread_count(c.count).ok());
        const json state = dump();
        EXPECT_EQ(state["tooltip"], c.tooltip) << c.count;
        EXPECT_EQ(state["label"], c.title) << c.count;
        EXPECT_EQ(state["menu"]["items"][0]["label"], c.menu) << c.count;
        EXPECT_EQ(state["icon_sizes"], json::parse("[[64, 64]]"));
        EXPECT_EQ(is_red(state["icon_dot_pixel"]), c.count > 0) << c.count << " " << state["icon_dot_pixel"];
        EXPECT_FALSE(is_red(state["icon_corner_pixel"]));
    }
}

TEST_F(TrayOnTheBus, ProjectionWithoutWindowsUpdatesOnlyTheTray) {
    ASSERT_TRUE(window::update_unread_count(100).ok());
    const json state = dump();
    EXPECT_EQ(state["label"], "99+");
    EXPECT_EQ(state["menu"]["items"][0]["label"], "未讀消息：100");
    ASSERT_TRUE(window::update_unread_count(0).ok());
    EXPECT_EQ(dump()["label"], "");
}

TEST(DockBadge, LauncherEntrySignalCarriesTheCount) {
    test::Child listener = test::spawn({"/usr/bin/python3", test::helper("launcher_listener.py")});
    ASSERT_EQ(test::read_line(listener), "ready");
    struct Case {
        std::optional<std::int64_t> count;
        const char* line;
    };
    const Case cases[] = {
        {7, R"({"uri": "application://KovaDesktop.desktop", "count": 7, "count_visible": true})"},
        {12345, R"({"uri": "application://KovaDesktop.desktop", "count": 12345, "count_visible": true})"},
        {std::nullopt, R"({"uri": "application://KovaDesktop.desktop", "count": 0, "count_visible": false})"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::badge::set_count("KovaDesktop.desktop", c.count).ok());
        EXPECT_EQ(test::read_line(listener), c.line);
    }
    test::stop(listener);
}

}  // namespace
}  // namespace kova::native::tray
