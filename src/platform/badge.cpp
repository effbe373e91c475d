#include "platform/badge.hpp"

#include <gio/gio.h>

#include <string>

namespace kova::platform::badge {

Status set_count(std::string_view desktop_entry, std::optional<std::int64_t> count) {
    GError* failure = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
    if (bus == nullptr) {
        std::string text = failure != nullptr ? failure->message : "no session bus";
        g_clear_error(&failure);
        return error(text);
    }
    const std::string uri = "application://" + std::string(desktop_entry);
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&props, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
    g_variant_builder_add(&props, "{sv}", "count-visible", g_variant_new_boolean(count.has_value()));
    const std::string path = "/com/canonical/unity/launcherentry/" + std::to_string(g_str_hash(uri.c_str()));
    const bool sent = g_dbus_connection_emit_signal(bus, nullptr, path.c_str(), "com.canonical.Unity.LauncherEntry", "Update",
                                                    g_variant_new("(sa{sv})", uri.c_str(), &props), &failure);
    g_object_unref(bus);
    if (!sent) {
        std::string text = failure->message;
        g_clear_error(&failure);
        return error(text);
    }
    return ok_status();
}

}  // namespace kova::platform::badge
