#include "native/window/unread.hpp"

#include "context/context.hpp"
#include "framework/events.hpp"
#include "framework/windows.hpp"
#include "native/tray/tray.hpp"
#include "native/tray/tray_text.hpp"
#include "native/window/window_access.hpp"
#include "platform/badge.hpp"

#include <mutex>
#include <optional>
#include <string>

namespace kova::native::window {
namespace {

using namespace detail;

struct LastUnreadCount {
    std::mutex mutex;
    std::uint32_t value = 0;
};

LastUnreadCount& last_unread_count() {
    static LastUnreadCount value;
    return value;
}

std::uint32_t read_last_unread_count() {
    std::lock_guard lock(last_unread_count().mutex);
    return last_unread_count().value;
}

// Held while the surfaces are written, which never waits on the main loop. Each projection
// writes the newest remembered total, so whichever runs last leaves every surface on it.
std::mutex& surfaces_mutex() {
    static std::mutex value;
    return value;
}

Status first_failure(std::initializer_list<Status> steps) {
    for (const Status& step : steps)
        if (!step) return step;
    return ok_status();
}

// Every surface is tried; the first failure is the answer.
Status apply_unread_projection() {
    const bool widget_exists = framework::windows::exists(kWidget);
    std::optional<std::string_view> badge_window;
    if (framework::windows::exists(kMain)) badge_window = kMain;
    else if (widget_exists) badge_window = kWidget;

    std::lock_guard lock(surfaces_mutex());
    const std::uint32_t count = read_last_unread_count();
    if (widget_exists) framework::events::emit_to(kWidget, "update-unread-count", count);
    const std::string label = tray::format_status_item_title(count);
    log_info("[window-unread] phase=update_dock_badge unread_count=" + std::to_string(count) + " badge_label=" + label +
             " target_window=" + std::string(badge_window.value_or("none")));
    Status badge = ok_status();
    if (badge_window) {
        const std::optional<std::int64_t> shown = count > 0 ? std::optional<std::int64_t>(count) : std::nullopt;
        badge = platform::badge::set_count(context::package().identifier + ".desktop", shown);
    }
    return first_failure({badge, tray::update_tray_unread_count(count)});
}

}  // namespace

Status update_unread_count(std::uint32_t count) {
    {
        std::lock_guard lock(last_unread_count().mutex);
        last_unread_count().value = count;
    }
    log_info("[window-unread] phase=update_unread_count remember_unread_count=" + std::to_string(count));
    return apply_unread_projection();
}

Status reapply_last_unread_projection(std::string_view phase) {
    log_info("[window-unread] phase=" + std::string(phase) + " reapply_unread_count=" + std::to_string(read_last_unread_count()));
    return apply_unread_projection();
}

}  // namespace kova::native::window
