#pragma once
// Desktop notifications through the session bus service org.freedesktop.Notifications.
// Answers from the service are accepted only from the bus name that issued the notification
// while it still owns the service name, and only for notifications shown by this process.
#include "framework/result.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace kova::platform::notifications {

struct Notification {
    std::string app_name;    // who sends it
    std::string desktop_id;  // the desktop entry / icon name of the application
    std::string summary;
    std::string body;        // plain text; escaped here when the service reads markup
    std::string action_key;  // the one action ("default" also answers a click on the body)
    std::string action_label;
    // The program plays its own sound for this notification; the server stays silent.
    bool suppress_sound = false;
};

// Called once, on the notification service's own thread, with the key of the action the user
// chose. Nothing is called when the notification is closed without an action.
using ActionHandler = std::function<void(const std::string& action_key)>;

// Shows the notification and returns once the service has taken it.
Status show(const Notification& notification, ActionHandler on_action);

// True when a notification service is reachable and offers actions (so a click can be reported).
bool actions_supported();

// The text with &, <, >, " and ' written as entities.
std::string escape_markup(std::string_view text);

}  // namespace kova::platform::notifications
