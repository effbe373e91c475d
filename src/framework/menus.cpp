/*
 * Keeps the GTK context menus that pages build, in one registry under growing ids. A page's JSON
 * is read into typed items, create turns them into widgets tagged with their menu's id, and popup
 * shows the menu in a window and records which one. A chosen item finds its menu through the tag
 * and acts on the recorded window: editing items run a WebKit command in its view, custom ones
 * send an event to its page. Menus are dropped by owner when a page is left, so lookups cope with
 * ids that are gone.
 */
#include "framework/menus.hpp"

#include "framework/events.hpp"
#include "framework/window_host.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <map>
#include <utility>

namespace kova::framework::menus {
namespace {

struct Menu {
    GtkWidget* widget = nullptr;  // one reference, held until the page that built it is left
    std::string owner;            // the window whose page built it
    std::string window;           // where it was last shown; its items act on that page
};

// Ids are not reused, so an id that a page kept from a dropped menu finds nothing instead of
// another page's menu.
struct Registry {
    std::int64_t next_id = 1;
    std::map<std::int64_t, Menu> menus;
};

Registry& registry() {
    static Registry value;
    return value;
}

// "Separator" is not in this table because parse_items handles it before it looks here.
Result<Editing> editing_item(const std::string& name) {
    static const std::map<std::string, Editing, std::less<>> names{
        {"Cut", Editing::Cut}, {"Copy", Editing::Copy}, {"Paste", Editing::Paste}, {"SelectAll", Editing::SelectAll}};
    auto it = names.find(name);
    if (it == names.end()) return error("unknown menu item " + name);
    return it->second;
}

struct EditingCommand {
    const char* label;
    const char* command;
};

// The underscore marks the mnemonic letter, "t" in "Cu_t". The command strings are literals, so
// build_item can pass their pointers as signal data without copying them.
EditingCommand editing_command(Editing item) {
    switch (item) {
        case Editing::Cut: return {"Cu_t", WEBKIT_EDITING_COMMAND_CUT};
        case Editing::Copy: return {"_Copy", WEBKIT_EDITING_COMMAND_COPY};
        case Editing::Paste: return {"_Paste", WEBKIT_EDITING_COMMAND_PASTE};
        case Editing::SelectAll: return {"Select _All", WEBKIT_EDITING_COMMAND_SELECT_ALL};
    }
    return {"", ""};
}

std::int64_t menu_of(GtkWidget* item) {
    // The id itself is stored in the pointer, not an address. A widget without the tag reads as 0,
    // which no menu has, since ids start at 1.
    return GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(item), "kova-menu"));
}

// The pointer holds until that menu is erased; std::map does not move its other entries when one
// is added or removed.
const Menu* find(std::int64_t id) {
    auto it = registry().menus.find(id);
    return it == registry().menus.end() ? nullptr : &it->second;
}

void on_editing(GtkMenuItem* item, gpointer command) {
    const Menu* menu = find(menu_of(GTK_WIDGET(item)));
    // The view is looked up at the moment of choice, so a menu or window that has gone by then
    // makes the click do nothing.
    WebKitWebView* view = menu ? window_host::view_of(menu->window) : nullptr;
    if (view) webkit_web_view_execute_editing_command(view, static_cast<const char*>(command));
}

void on_custom(GtkMenuItem* item, gpointer) {
    std::int64_t id = menu_of(GTK_WIDGET(item));
    const Menu* menu = find(id);
    const char* item_id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "kova-item"));
    // Goes to the window where the menu was last shown, which need not be the one that built it.
    if (menu && item_id) events::emit_to(menu->window, kMenuEvent, Json{{"menu", id}, {"id", item_id}});
}

GtkWidget* build_item(const Item& item, std::int64_t menu) {
    GtkWidget* widget = nullptr;
    // Returned without a menu tag, as no handler is connected that would read it.
    if (std::holds_alternative<Separator>(item)) return gtk_separator_menu_item_new();
    if (auto* editing = std::get_if<Editing>(&item)) {
        auto [label, command] = editing_command(*editing);
        widget = gtk_menu_item_new_with_mnemonic(label);
        g_signal_connect(widget, "activate", G_CALLBACK(on_editing), const_cast<char*>(command));
    } else {
        const auto& custom = std::get<Custom>(item);
        // The label is set without mnemonics, so an underscore in the page's text is shown as it
        // is.
        widget = gtk_menu_item_new_with_label(custom.text.c_str());
        // The widget owns this copy of the id and frees it with itself; the item list may be gone
        // long before a click.
        g_object_set_data_full(G_OBJECT(widget), "kova-item", g_strdup(custom.id.c_str()), g_free);
        g_signal_connect(widget, "activate", G_CALLBACK(on_custom), nullptr);
    }
    g_object_set_data(G_OBJECT(widget), "kova-menu", GSIZE_TO_POINTER(menu));
    return widget;
}

// The right click that made the page ask for its menu has been handled by the page by now; the
// menu takes its pointer grab as if from that click.
GdkEvent* right_click_on(GdkWindow* surface) {
    GdkEvent* event = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free drops a reference on the event's window, so the event needs one of its own.
    event->button.window = GDK_WINDOW(g_object_ref(surface));
    event->button.button = GDK_BUTTON_SECONDARY;
    event->button.time = GDK_CURRENT_TIME;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(surface));
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    return event;
}

}  // namespace

// The first bad entry refuses the whole list, before any widget exists.
Result<std::vector<Item>> parse_items(const Json& args) {
    if (!args.is_object() || !args.contains("items") || !args["items"].is_array())
        return error("missing or invalid `items`");
    std::vector<Item> items;
    for (const Json& entry : args["items"]) {
        if (!entry.is_object()) return error("a menu item must be an object");
        // A string `item` decides the kind even when `id` and `text` are there too; an `item` of
        // another type is passed over and the entry is read as a custom one.
        if (entry.contains("item") && entry["item"].is_string()) {
            std::string name = entry["item"];
            if (name == "Separator") {
                items.emplace_back(Separator{});
                continue;
            }
            auto editing = editing_item(name);
            if (!editing) return error(editing.error());
            items.emplace_back(*editing);
            continue;
        }
        bool custom = entry.contains("id") && entry["id"].is_string() && entry.contains("text") &&
                      entry["text"].is_string() && !entry["id"].get<std::string>().empty();
        if (!custom) return error("a menu item needs `item`, or `id` and `text`");
        items.emplace_back(Custom{entry["id"], entry["text"]});
    }
    return items;
}

std::int64_t create(const std::vector<Item>& items, const std::string& owner) {
    auto& reg = registry();
    std::int64_t id = reg.next_id++;
    GtkWidget* menu = gtk_menu_new();
    // A new menu has only a floating reference. Sinking it gives the registry its own, so
    // detaching the menu from a view in popup does not destroy it.
    g_object_ref_sink(menu);
    for (const Item& item : items) {
        GtkWidget* widget = build_item(item, id);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
        gtk_widget_show(widget);
    }
    reg.menus[id] = Menu{menu, owner, {}};
    return id;
}

Status popup(std::int64_t id, int x, int y, const std::string& window) {
    auto it = registry().menus.find(id);
    if (it == registry().menus.end()) return error("menu " + std::to_string(id) + " not found");
    WebKitWebView* view = window_host::view_of(window);
    GdkWindow* surface = view ? gtk_widget_get_window(GTK_WIDGET(view)) : nullptr;
    // A view has a GDK window only once it is realized, and may be realized yet hidden; the popup
    // needs both conditions met.
    if (surface == nullptr || !gtk_widget_get_mapped(GTK_WIDGET(view))) return error("window " + window + " is not shown");
    GtkMenu* menu = GTK_MENU(it->second.widget);
    // A GTK menu is attached to at most one widget, so one last shown in another view is detached
    // first. Showing it again in the same view keeps the attachment.
    if (gtk_menu_get_attach_widget(menu) != GTK_WIDGET(view)) {
        if (gtk_menu_get_attach_widget(menu)) gtk_menu_detach(menu);
        gtk_menu_attach_to_widget(menu, GTK_WIDGET(view), nullptr);
    }
    it->second.window = window;
    // With both anchors at north west, the menu's top left corner is placed on that of this
    // one-pixel box.
    GdkRectangle at{x, y, 1, 1};
    GdkEvent* trigger = right_click_on(surface);
    gtk_menu_popup_at_rect(menu, surface, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
    return ok_status();
}

void forget_window(const std::string& window) {
    // Matches the owner, not the window where the menu was last shown. The registry's reference is
    // released last because detaching and destroying still need the widget.
    std::erase_if(registry().menus, [&](auto& entry) {
        if (entry.second.owner != window) return false;
        GtkWidget* widget = entry.second.widget;
        if (gtk_menu_get_attach_widget(GTK_MENU(widget))) gtk_menu_detach(GTK_MENU(widget));
        gtk_widget_destroy(widget);
        g_object_unref(widget);
        return true;
    });
}

}  // namespace kova::framework::menus
