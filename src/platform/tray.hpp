#pragma once
// The application's status icon with its menu: a StatusNotifierItem with a com.canonical.dbusmenu
// menu on the session bus, or a GtkStatusIcon where no StatusNotifierWatcher runs.
#include "framework/result.hpp"
#include "platform/rgba_image.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kova::platform::tray {

struct MenuItem {
    std::string id;  // empty for a separator
    std::string text;
    bool enabled = true;
    bool separator = false;
};

struct Spec {
    std::string id;
    std::string tooltip;
    std::vector<MenuItem> menu;
    std::shared_ptr<const RgbaImage> icon;  // may be null: no image
    std::function<void()> on_activate;                     // primary (left) click, on the main loop
    std::function<void(const std::string& item_id)> on_menu_item;  // on the main loop
};

enum class Backend { None, StatusNotifierItem, StatusIcon };

// A desktop whose panel starts after the program gets the status icon first; the tray moves to
// a StatusNotifierItem as soon as a watcher appears, and reports each backend it starts.
using BackendListener = std::function<void(Backend)>;

// Builds the tray once. Call on the main loop.
Status create(Spec spec, BackendListener on_backend);

// Which facility shows the tray (None before create).
Backend backend();
bool exists();
bool has_menu();
// True when `item_id` is a plain (non-separator) item of the menu.
bool has_plain_item(std::string_view item_id);

// Updates; callable from any thread. Each fails only when the tray does not exist.
Status set_tooltip(std::string tooltip);
Status set_icon(std::shared_ptr<const RgbaImage> icon);
// The short text shown beside the icon (empty for none).
Status set_title(std::string title);
Status set_item_text(std::string_view item_id, std::string text);

}  // namespace kova::platform::tray
