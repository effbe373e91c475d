#pragma once
// The tray menu exported as com.canonical.dbusmenu: item ids are the menu positions plus one
// (0 is the root). Handlers run on the main context of the thread that registered the object.
#include <gio/gio.h>

#include <cstddef>

namespace kova::platform::tray::detail {

inline constexpr const char* kMenuPath = "/MenuBar";

// Exports the menu of the tray state at kMenuPath; 0 on failure.
guint export_dbusmenu(GDBusConnection* bus);

// Announces the new label and enabled flag of one item.
void emit_dbusmenu_item_changed(GDBusConnection* bus, std::size_t index);

}  // namespace kova::platform::tray::detail
