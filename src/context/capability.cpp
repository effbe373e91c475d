/*
 * Builds the capability that lets the program's pages call a fixed set of framework commands. The
 * grants sit in a compile-time table of family and name pairs, and default_capability() turns each
 * entry into a full command name, in table order. context::build() places the result in the
 * Context it assembles. A command absent from the table is absent from the capability, so a page
 * that starts using another framework command needs an entry here too.
 */
#include "context/definitions.hpp"

#include <string>
#include <string_view>

namespace kova::context {
namespace {

// The framework page commands granted to the application's pages, "<family>|<name>".
constexpr std::string_view kGranted[] = {
    "app|bundle_type", "app|identifier", "app|name", "app|register_listener", "app|remove_listener", "app|version",
    "app|framework_version",
    "dialog|open", "dialog|revoke_grants",
    "event|emit", "event|emit_to", "event|listen", "event|unlisten",
    "image|from_bytes", "image|from_path", "image|new", "image|rgba", "image|size",
    "menu|append", "menu|create_default", "menu|get", "menu|insert", "menu|is_checked", "menu|is_enabled",
    "menu|items", "menu|new", "menu|popup", "menu|prepend", "menu|remove", "menu|remove_at", "menu|set_accelerator",
    "menu|set_as_app_menu", "menu|set_as_help_menu_for_nsapp", "menu|set_as_window_menu",
    "menu|set_as_windows_menu_for_nsapp", "menu|set_checked", "menu|set_enabled", "menu|set_icon", "menu|set_text",
    "menu|text",
    "path|basename", "path|dirname", "path|extname", "path|is_absolute", "path|join", "path|normalize",
    "path|resolve", "path|resolve_directory",
    "resources|close",
    "tray|get_by_id", "tray|new", "tray|remove_by_id", "tray|set_icon", "tray|set_icon_as_template", "tray|set_menu",
    "tray|set_show_menu_on_left_click", "tray|set_temp_dir_path", "tray|set_title", "tray|set_tooltip",
    "tray|set_visible",
    "webview|get_all_webviews", "webview|webview_position", "webview|webview_size",
    "webview|internal_toggle_devtools", "webview|create_webview", "webview|set_webview_auto_resize",
    "webview|set_webview_focus", "webview|set_webview_position", "webview|set_webview_size", "webview|webview_close",
    "webview|webview_hide", "webview|webview_show",
    "window|available_monitors", "window|current_monitor", "window|cursor_position", "window|get_all_windows",
    "window|inner_position", "window|inner_size", "window|internal_toggle_maximize", "window|is_always_on_top",
    "window|is_closable", "window|is_decorated", "window|is_enabled", "window|is_focused", "window|is_fullscreen",
    "window|is_maximizable", "window|is_maximized", "window|is_minimizable", "window|is_minimized",
    "window|is_resizable", "window|is_visible", "window|monitor_from_point", "window|outer_position",
    "window|outer_size", "window|primary_monitor", "window|scale_factor", "window|theme", "window|title",
    // The widget pages place their own window (a saved position) and, without a compositing
    // manager, cut it to its round button.
    "window|set_position", "window|set_shape",
};

}  // namespace

framework::Capability default_capability() {
    // The two labels are the ones window_definitions() gives its windows, so renaming a window
    // there calls for the same change here. The command list starts empty and is filled below.
    framework::Capability capability{"default", {"main", "widget"}, {}};
    // The table holds names without the prefix: "app|version" becomes "plugin:app|version". The
    // view is turned into a string first because a string literal and a string_view cannot be
    // joined with +.
    for (std::string_view name : kGranted) capability.commands.push_back("plugin:" + std::string(name));
    return capability;
}

}  // namespace kova::context
