/*
 * Announces a badge count by emitting one D-Bus signal per call over a session connection shared
 * by the whole process. Nothing is remembered between calls except that connection.
 */
#include "platform/badge.hpp"

#include <gio/gio.h>

#include <mutex>
#include <string>

namespace kova::platform::badge {

namespace {

// The connection stays open for the process, so a signal is never dropped with its connection.
Result<GDBusConnection*> session_bus() {
    static std::mutex mutex;
    static GDBusConnection* bus = nullptr;
    std::lock_guard lock(mutex);
    // A failed attempt leaves `bus` null, so the next call tries to connect again.
    if (bus != nullptr) return bus;
    GError* failure = nullptr;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    if (bus != nullptr) return bus;
    std::string text = failure != nullptr ? failure->message : "no session bus";
    g_clear_error(&failure);
    return error(text);
}

}  // namespace

Status set_count(std::string_view desktop_entry, std::optional<std::int64_t> count) {
    auto connected = session_bus();
    if (!connected) return error(connected.error());
    GDBusConnection* bus = *connected;
    GError* failure = nullptr;
    const std::string uri = "application://" + std::string(desktop_entry);
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    // Without a count, 0 is sent with count-visible false; a count of 0 is sent as visible.
    g_variant_builder_add(&props, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
    g_variant_builder_add(&props, "{sv}", "count-visible", g_variant_new_boolean(count.has_value()));
    // The object path ends in the URI's hash in decimal, so one desktop entry keeps the same path.
    const std::string path = "/com/canonical/unity/launcherentry/" + std::to_string(g_str_hash(uri.c_str()));
    const bool sent = g_dbus_connection_emit_signal(bus, nullptr, path.c_str(), "com.canonical.Unity.LauncherEntry", "Update",
                                                    g_variant_new("(sa{sv})", uri.c_str(), &props), &failure);
    // Success means the connection accepted the signal, not that a dock received it.
    if (!sent) {
        std::string text = failure->message;
        g_clear_error(&failure);
        return error(text);
    }
    return ok_status();
}

}  // namespace kova::platform::badge
