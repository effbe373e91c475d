// The tray as a StatusNotifierItem: hosts call Activate on a left click and show the exported
// dbusmenu on a right click (ItemIsMenu is false).
#include "platform/tray_dbusmenu.hpp"
#include "platform/tray_presenter.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace kova::platform::tray::detail {
namespace {

// start registers the item at this path and emit sends the signals from it, so both must keep
// using the same constant.
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
// Hosts scale the pixmap to the panel; one 64-pixel square keeps the bus traffic small.
constexpr int kPixmapSize = 64;

constexpr const char* kIntrospection = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <property name="XAyatanaLabel" type="s" access="read"/>
  <property name="XAyatanaLabelGuide" type="s" access="read"/>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
  <signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
 </interface>
</node>)xml";

// An empty array has no element to take a type from, so the element type is stated.
GVariant* empty_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// a(iiay): one square in ARGB32, network byte order, as the item protocol wants.
GVariant* pixmaps_of(const RgbaImage& image) {
    // GdkPixbuf needs positive dimensions, so an image without pixels becomes an empty list.
    if (image.width == 0 || image.height == 0) return empty_pixmaps();
    // Wraps the caller's pixels without copying them, so the image must stay alive until the
    // scaled copy is made. A row is width times 4 bytes, with no padding.
    GdkPixbuf* source = gdk_pixbuf_new_from_data(image.pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(image.width),
                                                 static_cast<int>(image.height), static_cast<int>(image.width) * 4, nullptr, nullptr);
    // Scales both axes separately, so an image that is not square is stretched: 128 by 64 loses
    // half its width and keeps its height.
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(source, kPixmapSize, kPixmapSize, GDK_INTERP_BILINEAR);
    g_object_unref(source);
    const guint8* rgba = gdk_pixbuf_read_pixels(scaled);
    const int stride = gdk_pixbuf_get_rowstride(scaled);
    std::string argb(static_cast<std::size_t>(kPixmapSize) * kPixmapSize * 4, '\0');
    for (int y = 0; y < kPixmapSize; ++y)
        for (int x = 0; x < kPixmapSize; ++x) {
            // The source may pad its rows and is addressed through its stride, while the output is
            // packed into 64 * 64 * 4 = 16384 bytes. Pixel x 1, y 2 lands at byte (2 * 64 + 1) * 4
            // = 516.
            const guint8* p = rgba + y * stride + x * 4;
            char* q = argb.data() + (static_cast<std::size_t>(y) * kPixmapSize + x) * 4;
            // Alpha moves to the front: opaque red FF 00 00 FF becomes FF FF 00 00. Writing byte
            // by byte gives network order whatever the byte order of the machine.
            q[0] = static_cast<char>(p[3]);
            q[1] = static_cast<char>(p[0]);
            q[2] = static_cast<char>(p[1]);
            q[3] = static_cast<char>(p[2]);
        }
    g_object_unref(scaled);
    // The variant copies the bytes, so argb may go out of scope on return.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    GVariant* one = g_variant_new("(ii@ay)", kPixmapSize, kPixmapSize, bytes);
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), &one, 1);
}

// Publishes the tray state as an object on the session bus. Properties are worked out when a host
// reads them; tooltip_changed and icon_changed send only a signal, after which the host reads
// again. The state lock and pixmap_mutex_ are taken one after the other, never nested, and that
// order should stay so.
class StatusNotifierItem final : public Presenter {
public:
    // Takes over the caller's reference to the bus, which the destructor drops.
    explicit StatusNotifierItem(GDBusConnection* bus) : bus_(bus) {}
    ~StatusNotifierItem() override { g_object_unref(bus_); }

    // Claims a name, registers the item, exports the menu and only then looks for the watcher, so
    // a host that learns the name finds both objects answering. If the menu fails, the item is
    // unregistered, because the registration points to this object and the caller destroys it on
    // false.
    bool start() {
        static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable{on_method, on_get_property, nullptr, {}};
        // The process id keeps two running programs apart: process 4321 asks for
        // org.kde.StatusNotifierItem-4321-1.
        name_ = "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-1";
        // The unique name belongs to every bus connection, so the item can still be registered
        // when the bus refuses the other name.
        if (!own_name()) name_ = g_dbus_connection_get_unique_name(bus_);
        const guint item = g_dbus_connection_register_object(bus_, kItemPath, info->interfaces[0], &vtable, this, nullptr, nullptr);
        if (item == 0) return false;
        if (export_dbusmenu(bus_) == 0) {
            g_dbus_connection_unregister_object(bus_, item);
            return false;
        }
        // Fires at once for the running watcher, and again whenever a watcher (re)starts.
        g_bus_watch_name_on_connection(bus_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, on_watcher_appeared, nullptr, this, nullptr);
        return true;
    }

    void tooltip_changed() override { emit("NewToolTip", nullptr); }
    void icon_changed() override {
        {
            std::lock_guard lock(pixmap_mutex_);
            // Clearing the source is enough: at the next read icon_pixmaps sees that it differs,
            // drops the old pixmap and scales the new image.
            pixmap_source_.reset();
        }
        emit("NewIcon", nullptr);
    }
    // This signal carries the new text itself, with an empty guide. The title is copied so that
    // the lock is not held while sending.
    void title_changed() override {
        std::string title;
        {
            std::lock_guard lock(state().mutex);
            title = state().title;
        }
        emit("XAyatanaNewLabel", g_variant_new("(ss)", title.c_str(), ""));
    }
    void item_changed(std::size_t index) override { emit_dbusmenu_item_changed(bus_, index); }

private:
    // True only when this connection is the primary owner; a failed call counts as not owning the
    // name. The expected type "(u)" is checked by the call, so the reply can be unpacked directly.
    bool own_name() {
        GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                      "RequestName", g_variant_new("(su)", name_.c_str(), 4u /* do not queue */),
                                                      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply == nullptr) return false;
        guint32 result = 0;
        g_variant_get(reply, "(u)", &result);
        g_variant_unref(reply);
        return result == 1;  // primary owner
    }

    // args may be null for a signal without arguments; a floating variant is consumed by the call.
    void emit(const char* signal, GVariant* args) {
        g_dbus_connection_emit_signal(bus_, nullptr, kItemPath, kItemInterface, signal, args, nullptr);
    }

    // The scaled pixmap of the current icon, made once per icon.
    GVariant* icon_pixmaps() {
        // Only the shared pointer is copied under the state lock. It keeps the image alive while
        // the scaling runs without holding up users of the state.
        std::shared_ptr<const RgbaImage> icon;
        {
            std::lock_guard lock(state().mutex);
            icon = state().spec.icon;
        }
        if (!icon) return empty_pixmaps();
        std::lock_guard lock(pixmap_mutex_);
        // Compares image objects, not pixels, so a changed icon must arrive as a new object. The
        // cache shares ownership of its source, so a new image cannot reuse that address and be
        // mistaken for the old one.
        if (pixmap_source_ != icon || pixmap_ == nullptr) {
            if (pixmap_ != nullptr) g_variant_unref(pixmap_);
            pixmap_ = g_variant_ref_sink(pixmaps_of(*icon));
            pixmap_source_ = icon;
        }
        // GDBus uses up one reference to the returned value; the extra one leaves the cached
        // pixmap in place.
        return g_variant_ref(pixmap_);
    }

    // Runs wholly under the state lock, and the variants copy their strings, so nothing returned
    // refers to the state. Null marks a name not handled here, which on_get_property turns into an
    // error.
    GVariant* property(const std::string& name) {
        std::lock_guard lock(state().mutex);
        const Spec& spec = state().spec;
        if (name == "Category") return g_variant_new_string("ApplicationStatus");
        if (name == "Id") return g_variant_new_string(spec.id.c_str());
        // The tooltip serves as the item's title, while the title of the state goes out as
        // XAyatanaLabel.
        if (name == "Title") return g_variant_new_string(spec.tooltip.c_str());
        if (name == "Status") return g_variant_new_string("Active");
        if (name == "WindowId") return g_variant_new_int32(0);
        if (name == "ToolTip") return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), spec.tooltip.c_str(), "");
        if (name == "ItemIsMenu") return g_variant_new_boolean(FALSE);
        if (name == "Menu") return g_variant_new_object_path(kMenuPath);
        if (name == "XAyatanaLabel") return g_variant_new_string(state().title.c_str());
        if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return empty_pixmaps();
        if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" || name == "AttentionMovieName" ||
            name == "XAyatanaLabelGuide")
            return g_variant_new_string("");
        return nullptr;
    }

    static void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
                          GDBusMethodInvocation* invocation, gpointer) {
        // None of the four methods returns anything, so one empty reply fits them all. It goes out
        // before activate, so the host does not wait for the handler.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (std::string(method) == "Activate") activate();
    }

    static GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*, const char* name, GError** error,
                                     gpointer self) {
        auto* item = static_cast<StatusNotifierItem*>(self);
        // IconPixmap must not go through property: icon_pixmaps takes the state lock itself, and
        // property would already hold it.
        GVariant* value = std::string(name) == "IconPixmap" ? item->icon_pixmaps() : item->property(name);
        if (value == nullptr) g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "unknown property %s", name);
        return value;
    }

    // Hands over the bus name chosen in start. The call is asynchronous and its reply is not read,
    // so the main loop is not held up.
    static void on_watcher_appeared(GDBusConnection* bus, const char*, const char*, gpointer self) {
        auto* item = static_cast<StatusNotifierItem*>(self);
        g_dbus_connection_call(bus, kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                               g_variant_new("(s)", item->name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
                               nullptr);
    }

    GDBusConnection* bus_;
    std::string name_;
    // Guards pixmap_source_ and pixmap_, which belong together: the pixmap is current only while
    // its source is the icon of the state.
    std::mutex pixmap_mutex_;
    std::shared_ptr<const RgbaImage> pixmap_source_;
    GVariant* pixmap_ = nullptr;
};

// A failed call counts as no watcher, which makes start_status_notifier_item answer null.
bool watcher_running(GDBusConnection* bus) {
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                  "NameHasOwner", g_variant_new("(s)", kWatcherName), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (reply == nullptr) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

// Links when_watcher_appears with its callback. A watch of 0 after the first call means that
// `appeared` has had its turn.
struct WatcherWait {
    std::function<void()> appeared;
    guint watch = 0;
};

void on_first_watcher(GDBusConnection*, const char*, const char*, gpointer data) {
    auto* wait = static_cast<WatcherWait*>(data);
    if (wait->watch == 0) return;
    // The watch is cleared before `appeared` runs, so a notification that arrives during or after
    // it stops at the test above.
    g_bus_unwatch_name(std::exchange(wait->watch, 0));
    wait->appeared();
}

}  // namespace

void when_watcher_appears(std::function<void()> appeared) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // Without a session bus nothing is watched and `appeared` is never called.
    if (bus == nullptr) return;
    auto* wait = new WatcherWait{std::move(appeared), 0};  // lives until the process ends
    wait->watch = g_bus_watch_name_on_connection(bus, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, on_first_watcher, nullptr,
                                                 wait, nullptr);
    // The watch holds its own reference to the connection, so this one can go.
    g_object_unref(bus);
}

std::unique_ptr<Presenter> start_status_notifier_item() {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) return nullptr;
    auto item = std::make_unique<StatusNotifierItem>(bus);  // keeps the reference
    // The watcher is asked first, so without one no name is claimed and no object registered.
    // Returning null destroys the item, which also releases the bus.
    if (!watcher_running(bus) || !item->start()) return nullptr;
    return item;
}

}  // namespace kova::platform::tray::detail
