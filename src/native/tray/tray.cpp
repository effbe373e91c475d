#include "native/tray/tray.hpp"

#include "framework/app.hpp"
#include "framework/executors.hpp"
#include "framework/windows.hpp"
#include "logging/logging.hpp"
#include "native/tray/tray_icon.hpp"
#include "native/tray/tray_text.hpp"
#include "native/window/window.hpp"
#include "platform/tray.hpp"

#include <atomic>
#include <string>

namespace kova::native::tray {
namespace {

constexpr std::string_view kLogTarget = "app_lib::native::tray";
constexpr const char* kUnreadItem = "tray_unread_count";

void log_info(const std::string& message) { logging::info(kLogTarget, message); }

std::atomic<std::uint32_t> g_last_tray_unread_count{0};

// Each window action runs as its own task; its error is dropped.
void run_window_action(Status (*action)()) {
    framework::spawn_task([action] { (void)action(); });
}

void on_menu_item(const std::string& id) {
    if (id == "tray_show_main") run_window_action(window::show_main_window);
    else if (id == "tray_hide_to_widget") run_window_action(window::hide_to_widget);
    else if (id == "tray_show_widget") run_window_action(window::show_widget_window);
    else if (id == "tray_hide_widget") run_window_action(window::hide_widget_window);
    else if (id == "tray_open_devtools")
        framework::spawn_task([] {
            if (framework::windows::exists("main")) (void)framework::windows::open_devtools("main");
        });
    else if (id == "tray_quit") framework::app::exit(0);
}

std::vector<platform::tray::MenuItem> menu_items() {
    return {
        {kUnreadItem, tray_menu_text(0), false, false},
        {"", "", false, true},
        {"tray_show_main", "显示主窗口", true, false},
        {"tray_hide_to_widget", "隐藏到浮窗", true, false},
        {"tray_show_widget", "显示浮窗", true, false},
        {"tray_hide_widget", "隐藏浮窗", true, false},
        {"tray_open_devtools", "打开开发者工具", true, false},
        {"tray_quit", "退出", true, false},
    };
}

const char* yes_no(bool value) { return value ? "true" : "false"; }

}  // namespace

Status setup_tray() {
    log_info("[tray] phase=setup_tray_start");
    platform::tray::Spec spec;
    spec.id = kTrayId;
    spec.tooltip = kBaseTooltip;
    spec.menu = menu_items();
    spec.icon = tray_icon_image(false);
    spec.on_activate = [] { run_window_action(window::show_main_window); };
    spec.on_menu_item = on_menu_item;
    auto on_backend = [](platform::tray::Backend backend) {
        log_info(std::string("[tray] phase=tray_backend backend=") +
                 (backend == platform::tray::Backend::StatusNotifierItem ? "status_notifier_item" : "status_icon"));
    };
    if (auto built = platform::tray::create(std::move(spec), on_backend); !built) return built;
    log_info("[tray] phase=setup_tray_done");
    return ok_status();
}

Status update_tray_unread_count(std::uint32_t count) {
    const std::uint32_t previous = g_last_tray_unread_count.exchange(count);
    const std::string tooltip = tray_tooltip(count);
    const std::string menu_text = tray_menu_text(count);
    const std::string title = format_status_item_title(count);
    const bool tray_found = platform::tray::exists();
    const bool menu_found = platform::tray::has_menu();
    log_info("[tray] phase=update_unread_count_start unread_count=" + std::to_string(count) +
             " previous_unread_count=" + std::to_string(previous) + " tray_found=" + yes_no(tray_found) +
             " menu_found=" + yes_no(menu_found) + " tooltip=" + tooltip + " menu_text=" + menu_text + " status_title=" + title);
    if (tray_found) {
        if (auto set = platform::tray::set_tooltip(tooltip); !set) return set;
        auto icon = tray_icon_image(count > 0);
        if (!icon) icon = tray_icon_image(false);
        if (icon)
            if (auto set = platform::tray::set_icon(icon); !set) return set;
        if (auto set = platform::tray::set_title(title); !set) return set;
    }
    if (menu_found && platform::tray::has_plain_item(kUnreadItem))
        if (auto set = platform::tray::set_item_text(kUnreadItem, menu_text); !set) return set;
    log_info("[tray] phase=update_unread_count_done unread_count=" + std::to_string(count) + " tooltip=" + tooltip +
             " menu_text=" + menu_text + " status_title=" + title);
    return ok_status();
}

}  // namespace kova::native::tray
