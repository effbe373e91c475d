// The notification service client: one private bus connection whose signals are handled on a
// thread of its own, so that any number of notifications can wait for an answer without
// holding a worker.
#include "platform/notifications.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kova::platform::notifications {
namespace {

constexpr const char* kServiceName = "org.freedesktop.Notifications";
constexpr const char* kServicePath = "/org/freedesktop/Notifications";
constexpr int kCallTimeoutMs = 10'000;

using PendingKey = std::pair<std::string, guint32>;  // issuing bus name, notification id

// State shared by the callers' threads and the service thread; lock guards the other members.
struct Service {
    std::mutex lock;
    // True from the launch of a service thread until it has reported its outcome, so callers
    // arriving meanwhile wait for that thread and do not launch a second one.
    bool starting = false;
    std::condition_variable started;
    GDBusConnection* connection = nullptr;  // private to this module, lives for the process
    std::string connect_failure;            // why the last attempt to connect failed
    // The issuer is part of the key because ids are only unique within one run of a service: a
    // restarted service may give out id 7 again, but under another unique bus name.
    std::map<PendingKey, ActionHandler> pending;
};

Service& service() {
    static Service state;
    return state;
}

// Takes over the error and frees it. Stripping removes the D-Bus error name GLib puts before the
// text, leaving only the readable part.
std::string take_error_text(GError* failure) {
    if (failure == nullptr) return "unknown D-Bus failure";
    g_dbus_error_strip_remote_error(failure);
    std::string text = failure->message;
    g_error_free(failure);
    return text;
}

// The unique bus name that currently owns the notification service, or "" when none does.
std::string current_owner(GDBusConnection* connection) {
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetNameOwner",
                                                  g_variant_new("(s)", kServiceName), G_VARIANT_TYPE("(s)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    // A failed call and a name without an owner both end here. Unique bus names are not empty, so
    // the result then matches no sender.
    if (reply == nullptr) return "";
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    // The "&s" format borrows the string from the reply, so it is copied before the reply is
    // released.
    std::string result = owner;
    g_variant_unref(reply);
    return result;
}

// Runs on the service thread for signals from any sender. An action passes three steps: it must
// match a pending entry, its sender must still own the service name, and the entry is then taken
// out before its handler runs.
void on_signal(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar* member,
               GVariant* parameters, gpointer) {
    auto& s = service();
    if (sender == nullptr) return;
    if (g_strcmp0(member, "NotificationClosed") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
        guint32 id = 0, reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        std::lock_guard guard(s.lock);
        // The handler is dropped without being called. After an action the entry is already gone,
        // and erasing a missing key does nothing.
        s.pending.erase({sender, id});
        return;
    }
    if (g_strcmp0(member, "ActionInvoked") != 0 || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) return;
    guint32 id = 0;
    const gchar* key = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &key);
    {
        std::lock_guard guard(s.lock);
        if (s.pending.find({sender, id}) == s.pending.end()) return;  // not a notification of ours from its issuer
    }
    // Asked without the lock, since the call may take up to ten seconds and would hold up show. If
    // :1.42 issued the notification and :1.57 owns the name now, an action from :1.42 is ignored.
    if (current_owner(connection) != sender) return;
    ActionHandler handler;
    {
        std::lock_guard guard(s.lock);
        // Looked up afresh because the lock was released in between and an earlier iterator could
        // not be relied on.
        auto it = s.pending.find({sender, id});
        if (it == s.pending.end()) return;
        // Moved out and erased under one lock, so a repeated signal for the same id finds no entry
        // and the handler runs once.
        handler = std::move(it->second);
        s.pending.erase(it);
    }
    // Called with the lock released, so a handler may itself call show without deadlocking. While
    // it runs, later signals wait, because they are delivered on this same thread.
    handler(key);
}

// Connects and subscribes on the service thread, then runs that thread's loop for the life of
// the process. On failure the thread ends and the next call tries again.
void run_service_thread() {
    GMainContext* context = g_main_context_new();
    // GDBus delivers signals to the context that is the thread's default at the time of
    // subscribing, so this must come before the subscription.
    g_main_context_push_thread_default(context);
    GError* err = nullptr;
    GDBusConnection* connection = nullptr;
    if (gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &err)) {
        connection = g_dbus_connection_new_for_address_sync(
            address,
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &err);
        g_free(address);
    }
    // No sender and no member are given, so both signals from any bus name arrive and on_signal
    // does the sorting. Subscribing before the connection is published means no notification can
    // be shown before its answers are listened for.
    if (connection != nullptr)
        g_dbus_connection_signal_subscribe(connection, nullptr, kServiceName, nullptr, kServicePath, nullptr,
                                           G_DBUS_SIGNAL_FLAGS_NONE, on_signal, nullptr, nullptr);
    auto& s = service();
    {
        // Connection, failure text and flag change under one lock, so a woken caller sees them
        // agree.
        std::lock_guard guard(s.lock);
        s.connection = connection;
        s.connect_failure = connection ? "" : "cannot reach the session bus: " + take_error_text(err);
        s.starting = false;
    }
    s.started.notify_all();
    if (connection == nullptr) {
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
        return;
    }
    // Nothing quits this loop, so the context and the connection stay in use until the process
    // ends.
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    g_main_loop_run(loop);
}

// Returns the shared connection, starting the service thread if there is none yet. The pointer is
// borrowed: callers must not release it. This takes the lock, so it must not be called by code
// that already holds it.
Result<GDBusConnection*> connection() {
    auto& s = service();
    std::unique_lock guard(s.lock);
    if (s.connection != nullptr) return s.connection;
    if (!s.starting) {
        s.starting = true;
        std::thread(run_service_thread).detach();
    }
    // Waiting releases the lock, which the service thread needs to publish its result. After a
    // failure the flag is false again, so a later call starts a new thread.
    s.started.wait(guard, [&] { return !s.starting; });
    if (s.connection != nullptr) return s.connection;
    return error(s.connect_failure);
}

// Asked anew by both callers, as the service can be replaced by one with other abilities while the
// process runs.
Result<std::vector<std::string>> capabilities(GDBusConnection* connection) {
    GError* err = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(connection, kServiceName, kServicePath, kServiceName,
                                                  "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &err);
    if (reply == nullptr) return error(take_error_text(err));
    GVariantIter* iter = nullptr;
    g_variant_get(reply, "(as)", &iter);
    std::vector<std::string> result;
    const gchar* item = nullptr;
    while (g_variant_iter_loop(iter, "&s", &item)) result.emplace_back(item);
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return result;
}

bool offers(const std::vector<std::string>& caps, std::string_view capability) {
    return std::find(caps.begin(), caps.end(), capability) != caps.end();
}

// The result is a floating reference that the message body takes over. Actions are a flat list of
// key and label in turn. The 0 means that no earlier notification is replaced, and the -1 leaves
// the display time to the service.
GVariant* notify_arguments(const Notification& n, const std::string& body) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", n.action_key.c_str());
    g_variant_builder_add(&actions, "s", n.action_label.c_str());
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(n.desktop_id.c_str()));
    if (n.suppress_sound) g_variant_builder_add(&hints, "{sv}", "suppress-sound", g_variant_new_boolean(TRUE));
    return g_variant_new("(susssasa{sv}i)", n.app_name.c_str(), guint32(0), n.desktop_id.c_str(), n.summary.c_str(),
                         body.c_str(), &actions, &hints, gint32(-1));
}

}  // namespace

// Input characters are looked at once and the output is not read again, so the ampersand of a
// written entity is not escaped a second time. The text a&b grows from 3 to 7 characters.
std::string escape_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

bool actions_supported() {
    auto bus = connection();
    if (!bus) return false;
    auto caps = capabilities(*bus);
    // An unreachable bus, a failed query and a missing capability all give false.
    return caps && offers(*caps, "actions");
}

Status show(const Notification& notification, ActionHandler on_action) {
    auto bus = connection();
    if (!bus) return Error{bus.error()};
    auto caps = capabilities(*bus);
    if (!caps) return Error{caps.error()};
    // A service that does not read markup would show the entities literally, so it gets the text
    // unchanged.
    const std::string body = offers(*caps, "body-markup") ? escape_markup(notification.body) : notification.body;

    // Sent as a raw message because the sender of the reply is needed: it is the unique bus name
    // under which the handler is filed.
    GDBusMessage* call = g_dbus_message_new_method_call(kServiceName, kServicePath, kServiceName, "Notify");
    g_dbus_message_set_body(call, notify_arguments(notification, body));
    auto& s = service();
    // Held until the id is recorded, so an answer that arrives at once still finds its waiter.
    std::lock_guard guard(s.lock);
    GError* err = nullptr;
    // Waiting here with the lock held does not block the reply, which GDBus reads on a worker
    // thread of its own, even if on_signal is waiting for the lock.
    GDBusMessage* reply = g_dbus_connection_send_message_with_reply_sync(
        *bus, call, G_DBUS_SEND_MESSAGE_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr, &err);
    g_object_unref(call);
    if (reply == nullptr) return error(take_error_text(err));
    Status outcome = ok_status();
    // An error sent back by the service arrives as an ordinary reply, so a non-null reply does not
    // yet mean success.
    if (g_dbus_message_to_gerror(reply, &err)) {
        outcome = error(take_error_text(err));
    } else if (GVariant* answer = g_dbus_message_get_body(reply);
               answer != nullptr && g_variant_is_of_type(answer, G_VARIANT_TYPE("(u)")) &&
               g_dbus_message_get_sender(reply) != nullptr) {
        guint32 id = 0;
        g_variant_get(answer, "(u)", &id);
        s.pending[{g_dbus_message_get_sender(reply), id}] = std::move(on_action);
    } else {
        outcome = error("the notification service gave no notification id");
    }
    g_object_unref(reply);
    return outcome;
}

}  // namespace kova::platform::notifications
