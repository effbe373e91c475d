/*
 * Serves the tray menu over D-Bus as a tree of two levels: the root with id 0 and one child for
 * each entry of state().spec.menu. on_method answers layout and property queries with variants
 * built afresh from the shared state by layout and item_properties, and passes clicks through
 * handle_event to activate_item. export_dbusmenu has to register the object before clients can
 * query it; emit_dbusmenu_item_changed then broadcasts changes. The helpers that read the menu
 * lock state().mutex themselves, and it is not recursive, so their callers must not hold it.
 */
#include "platform/tray_dbusmenu.hpp"

#include "platform/tray_presenter.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace kova::platform::tray::detail {
namespace {

// Has to equal the interface name in the XML below, since signals are sent under this constant and
// calls are matched against the XML.
constexpr const char* kInterface = "com.canonical.dbusmenu";

constexpr const char* kIntrospection = R"xml(<node>
 <interface name="com.canonical.dbusmenu">
  <property name="Version" type="u" access="read"/>
  <property name="TextDirection" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="IconThemePath" type="as" access="read"/>
  <method name="GetLayout">
   <arg type="i" name="parentId" direction="in"/>
   <arg type="i" name="recursionDepth" direction="in"/>
   <arg type="as" name="propertyNames" direction="in"/>
   <arg type="u" name="revision" direction="out"/>
   <arg type="(ia{sv}av)" name="layout" direction="out"/>
  </method>
  <method name="GetGroupProperties">
   <arg type="ai" name="ids" direction="in"/>
   <arg type="as" name="propertyNames" direction="in"/>
   <arg type="a(ia{sv})" name="properties" direction="out"/>
  </method>
  <method name="GetProperty">
   <arg type="i" name="id" direction="in"/>
   <arg type="s" name="name" direction="in"/>
   <arg type="v" name="value" direction="out"/>
  </method>
  <method name="Event">
   <arg type="i" name="id" direction="in"/>
   <arg type="s" name="eventId" direction="in"/>
   <arg type="v" name="data" direction="in"/>
   <arg type="u" name="timestamp" direction="in"/>
  </method>
  <method name="EventGroup">
   <arg type="a(isvu)" name="events" direction="in"/>
   <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <method name="AboutToShow">
   <arg type="i" name="id" direction="in"/>
   <arg type="b" name="needUpdate" direction="out"/>
  </method>
  <method name="AboutToShowGroup">
   <arg type="ai" name="ids" direction="in"/>
   <arg type="ai" name="updatesNeeded" direction="out"/>
   <arg type="ai" name="idErrors" direction="out"/>
  </method>
  <signal name="ItemsPropertiesUpdated">
   <arg type="a(ia{sv})" name="updatedProps"/>
   <arg type="a(ias)" name="removedProps"/>
  </signal>
  <signal name="LayoutUpdated">
   <arg type="u" name="revision"/>
   <arg type="i" name="parent"/>
  </signal>
  <signal name="ItemActivationRequested">
   <arg type="i" name="id"/>
   <arg type="u" name="timestamp"/>
  </signal>
 </interface>
</node>)xml";

// The layout never changes shape, only labels; labels travel in ItemsPropertiesUpdated.
constexpr guint32 kRevision = 1;

using Names = std::vector<std::string>;

// The "&s" format lends pointers into the array, so each name is copied; on_method drops its
// reference to the array right after this call.
Names read_names(GVariant* array) {
    Names names;
    GVariantIter iter;
    const char* name = nullptr;
    g_variant_iter_init(&iter, array);
    while (g_variant_iter_next(&iter, "&s", &name)) names.emplace_back(name);
    return names;
}

// An empty list selects every property, so a GetLayout call without names gets label, enabled and
// visible for a plain item.
bool wanted(const Names& names, const char* name) {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

int item_count() {
    std::lock_guard lock(state().mutex);
    return static_cast<int>(state().spec.menu.size());
}

// The root is not an item here, so callers that accept it test for 0 separately. With three
// entries, ids 1 to 3 pass, while 0, 4 and -1 fail.
bool known_item(int id) { return id >= 1 && id <= item_count(); }

// a{sv} of one item (id ≥ 1) or the root (id 0).
GVariant* item_properties(int id, const Names& names) {
    GVariantBuilder props;
    g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
    // The root has no entry in the menu vector, so it is answered before the lock and the lookup.
    // Its one property tells the client that it holds children.
    if (id == 0) {
        if (wanted(names, "children-display"))
            g_variant_builder_add(&props, "{sv}", "children-display", g_variant_new_string("submenu"));
        return g_variant_builder_end(&props);
    }
    std::lock_guard lock(state().mutex);
    // Id 1 is position 0. at() throws for an id outside the menu, so callers pass 0 or an id that
    // fits the present menu.
    const MenuItem& item = state().spec.menu.at(static_cast<std::size_t>(id - 1));
    // A separator carries a type but neither label nor enabled, so GetProperty for its label finds
    // nothing and ends in UnknownProperty.
    if (item.separator) {
        if (wanted(names, "type")) g_variant_builder_add(&props, "{sv}", "type", g_variant_new_string("separator"));
    } else {
        if (wanted(names, "label")) g_variant_builder_add(&props, "{sv}", "label", g_variant_new_string(item.text.c_str()));
        if (wanted(names, "enabled")) g_variant_builder_add(&props, "{sv}", "enabled", g_variant_new_boolean(item.enabled));
    }
    if (wanted(names, "visible")) g_variant_builder_add(&props, "{sv}", "visible", g_variant_new_boolean(true));
    return g_variant_builder_end(&props);
}

// Builds one node and recurses only from the root, because items have no children of their own.
// Depth 0 gives the node alone; a negative depth such as -1 also passes the test and gives the
// full tree. The result is a floating reference that the enclosing builder or tuple takes over.
GVariant* layout(int id, int depth, const Names& names) {
    GVariantBuilder children;
    g_variant_builder_init(&children, G_VARIANT_TYPE("av"));
    if (id == 0 && depth != 0) {
        // The count is read once and the lock released again, because item_properties locks for
        // every child in the loop.
        const int count = item_count();
        for (int child = 1; child <= count; ++child)
            g_variant_builder_add(&children, "v", layout(child, depth - 1, names));
    }
    // Passing &children ends that builder, and "@a{sv}" consumes the floating properties, so
    // nothing is left to free here.
    return g_variant_new("(i@a{sv}av)", id, item_properties(id, names), &children);
}

// A click on an enabled plain item runs its handler after the caller has its answer.
void handle_event(int id, const char* event_id) {
    // Event names other than "clicked" are ignored, and so is a click on the root, which
    // known_item rejects.
    if (std::string(event_id) != "clicked" || !known_item(id)) return;
    std::string item_id;
    {
        std::lock_guard lock(state().mutex);
        const MenuItem& item = state().spec.menu.at(static_cast<std::size_t>(id - 1));
        // Tested against the present state, not what the client last drew, so a late click on an
        // item disabled meanwhile does nothing.
        if (item.separator || !item.enabled) return;
        // The id is copied so that activate_item can run after this block has released the lock; a
        // handler that changes the tray may need it.
        item_id = item.id;
    }
    activate_item(item_id);
}

// Each branch answers the invocation once, by value or by error. The parameters are unpacked
// without type checks because GDBus compares them with the signatures in the introspection data
// first.
void on_method(GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant* params,
               GDBusMethodInvocation* invocation, gpointer) {
    const std::string name(method);
    if (name == "GetLayout") {
        gint32 parent = 0, depth = 0;
        GVariant* names_v = nullptr;
        // "@as" returns a new reference to the array, hence the unref once the names are copied.
        g_variant_get(params, "(ii@as)", &parent, &depth, &names_v);
        const Names names = read_names(names_v);
        g_variant_unref(names_v);
        if (parent != 0 && !known_item(parent)) {
            g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.UnknownId", "unknown menu id");
            return;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u@(ia{sv}av))", kRevision, layout(parent, depth, names)));
    } else if (name == "GetGroupProperties") {
        GVariant* ids_v = nullptr;
        GVariant* names_v = nullptr;
        g_variant_get(params, "(@ai@as)", &ids_v, &names_v);
        const Names names = read_names(names_v);
        GVariantBuilder out;
        g_variant_builder_init(&out, G_VARIANT_TYPE("a(ia{sv})"));
        GVariantIter iter;
        gint32 id = 0;
        g_variant_iter_init(&iter, ids_v);
        // Unknown ids are left out and do not fail the call: with three entries, a request for 0,
        // 2 and 99 is answered for 0 and 2.
        while (g_variant_iter_next(&iter, "i", &id))
            if (id == 0 || known_item(id)) g_variant_builder_add(&out, "(i@a{sv})", id, item_properties(id, names));
        g_variant_unref(ids_v);
        g_variant_unref(names_v);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &out));
    } else if (name == "GetProperty") {
        gint32 id = 0;
        const char* prop = nullptr;
        g_variant_get(params, "(i&s)", &id, &prop);
        GVariant* value = nullptr;
        if (id == 0 || known_item(id)) {
            // item_properties returns a floating variant; sinking it gives a reference that can be
            // dropped after the lookup. The value found has its own reference, released once the
            // reply has taken another.
            GVariant* props = g_variant_ref_sink(item_properties(id, {prop}));
            value = g_variant_lookup_value(props, prop, nullptr);
            g_variant_unref(props);
        }
        if (value == nullptr) {
            g_dbus_method_invocation_return_dbus_error(invocation, "com.canonical.dbusmenu.Error.UnknownProperty", "unknown menu property");
            return;
        }
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        g_variant_unref(value);
    } else if (name == "Event") {
        gint32 id = 0;
        const char* event_id = nullptr;
        g_variant_get(params, "(i&svu)", &id, &event_id, nullptr, nullptr);
        // The name points into params, and answering gives up the invocation that holds them, so
        // it is copied first.
        const std::string event(event_id);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        handle_event(id, event.c_str());
    } else if (name == "EventGroup") {
        GVariantBuilder errors;
        g_variant_builder_init(&errors, G_VARIANT_TYPE("ai"));
        std::vector<std::pair<int, std::string>> events;
        GVariantIter* iter = nullptr;
        g_variant_get(params, "(a(isvu))", &iter);
        gint32 id = 0;
        const char* event_id = nullptr;
        while (g_variant_iter_next(iter, "(i&svu)", &id, &event_id, nullptr, nullptr)) {
            // Only unknown ids are reported. If 2 and 9 are clicked in a menu of three, the reply
            // lists 9 as an error and item 2 runs afterwards. The names are copied into the vector
            // because the iterator is freed before the handlers run.
            if (known_item(id)) events.emplace_back(id, event_id);
            else g_variant_builder_add(&errors, "i", id);
        }
        g_variant_iter_free(iter);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ai)", &errors));
        for (const auto& [item, event] : events) handle_event(item, event.c_str());
    } else if (name == "AboutToShow") {
        // Label and enabled changes are announced by signal when they happen, so opening the menu
        // never calls for a refresh.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else if (name == "AboutToShowGroup") {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(@ai@ai)", g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0),
                                                                        g_variant_new_array(G_VARIANT_TYPE_INT32, nullptr, 0)));
    } else {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", "unknown method");
    }
}

// GDBus expects either a value or null with the error set, so the fall-through at the end does
// both.
GVariant* on_get_property(GDBusConnection*, const char*, const char*, const char*, const char* property, GError** error,
                          gpointer) {
    const std::string name(property);
    if (name == "Version") return g_variant_new_uint32(3);
    if (name == "TextDirection") return g_variant_new_string("ltr");
    if (name == "Status") return g_variant_new_string("normal");
    if (name == "IconThemePath") return g_variant_new_strv(nullptr, 0);
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "unknown property %s", property);
    return nullptr;
}

}  // namespace

guint export_dbusmenu(GDBusConnection* bus) {
    // Parsed on the first call and kept for the life of the process, so later calls reuse it.
    static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable{on_method, on_get_property, nullptr, {}};
    return g_dbus_connection_register_object(bus, kMenuPath, info->interfaces[0], &vtable, nullptr, nullptr, nullptr);
}

// Takes the zero-based menu position, which must exist, and must be called without the state lock.
// Position 2 is announced as id 3.
void emit_dbusmenu_item_changed(GDBusConnection* bus, std::size_t index) {
    const int id = static_cast<int>(index) + 1;
    GVariantBuilder updated;
    g_variant_builder_init(&updated, G_VARIANT_TYPE("a(ia{sv})"));
    // Naming the two properties keeps the constant "visible" out of the signal. For a separator
    // the property set is empty.
    g_variant_builder_add(&updated, "(i@a{sv})", id, item_properties(id, {"label", "enabled"}));
    g_dbus_connection_emit_signal(bus, nullptr, kMenuPath, kInterface, "ItemsPropertiesUpdated",
                                  g_variant_new("(a(ia{sv})@a(ias))", &updated, g_variant_new_array(G_VARIANT_TYPE("(ias)"), nullptr, 0)),
                                  nullptr);
}

}  // namespace kova::platform::tray::detail
