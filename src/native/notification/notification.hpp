#pragma once
// Clickable message notifications: a click brings the main window back and tells the pages which
// room (and message) to open.
#include "framework/result.hpp"

#include <optional>
#include <string>

namespace kova::native::notification {

struct NormalizedMessageNotification {
    std::string title;
    std::string body;
    std::optional<std::string> room_id;
    std::optional<std::string> message_id;
};

// Reads `title`, `body` (strings) and `roomId`, `messageId` (string or null) from the payload;
// other keys are ignored. A failure carries the JSON reader's message.
Result<NormalizedMessageNotification> read_message_notification(const Json& payload);

// Trims every field; a blank title becomes "KovaDesktop", a blank body "你有一則新消息", blank ids absent.
NormalizedMessageNotification normalize_message_notification(NormalizedMessageNotification raw);

// The payload of "message-notification-click", or nothing when the notification has no room.
std::optional<Json> click_payload(const NormalizedMessageNotification& notification);

// The commands. show_message_notification answers null once the notification is shown and its
// waiter started; the permission commands answer "granted" where a notification service with
// actions runs, otherwise "denied".
Result<Json> show_message_notification(const Json& payload);
Result<Json> request_notification_permission();
Result<Json> get_notification_permission_state();

}  // namespace kova::native::notification
