// Showing message notifications and routing their clicks.
#include "native/notification/notification.hpp"

#include "context/context.hpp"
#include "framework/events.hpp"
#include "framework/executors.hpp"
#include "logging/logging.hpp"
#include "native/window/window.hpp"
#include "platform/notifications.hpp"

namespace kova::native::notification {
namespace {

constexpr const char* kLogTarget = "kova::native::notification";
constexpr const char* kClickEvent = "message-notification-click";

std::string id_text(const std::optional<std::string>& id) { return id.value_or(""); }

void emit_message_notification_click(const NormalizedMessageNotification& notification) {
    auto payload = click_payload(notification);
    if (!payload) return;
    framework::spawn_task([payload = std::move(*payload)] {
        (void)window::show_main_window();
        framework::events::emit_all(kClickEvent, payload);
    });
}

Status show_clickable_message_notification(const NormalizedMessageNotification& notification) {
    const auto& package = context::package();
    platform::notifications::Notification request{package.product_name, package.identifier, notification.title,
                                                  notification.body, "default", "打開"};
    // The page rings the message sound itself (with its own throttle and the user's choice).
    request.suppress_sound = true;
    auto shown = platform::notifications::show(request, [notification](const std::string& action) {
        if (action == "default" || action == "clicked") emit_message_notification_click(notification);
    });
    if (!shown)
        logging::error(kLogTarget, "[message-notification] phase=show_failed room_id=" + id_text(notification.room_id) +
                                       " message_id=" + id_text(notification.message_id) + " error=" + shown.error());
    return shown;
}

Json permission_answer() { return platform::notifications::actions_supported() ? "granted" : "denied"; }

}  // namespace

Result<Json> show_message_notification(const Json& payload) {
    auto raw = read_message_notification(payload);
    if (!raw) return Error{raw.error()};
    auto shown = show_clickable_message_notification(normalize_message_notification(std::move(*raw)));
    if (!shown) return Error{shown.error()};
    return Json(nullptr);
}

Result<Json> request_notification_permission() { return permission_answer(); }
Result<Json> get_notification_permission_state() { return permission_answer(); }

}  // namespace kova::native::notification
