#!/usr/bin/python3
"""Acts as a tray host for tests: finds the item registered with the watcher and prints what a
panel would show as JSON, or clicks it.

  sni_probe.py dump              item properties, menu layout and icon samples
  sni_probe.py activate          a left click on the icon
  sni_probe.py click <label>     a click on the menu item with that text
"""
import json
import sys
import time

import dbus

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


def item_proxy(bus):
    watcher = bus.get_object("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher")
    deadline = time.monotonic() + 10
    while True:
        items = watcher.Get("org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems",
                            dbus_interface=dbus.PROPERTIES_IFACE)
        if items:
            break
        if time.monotonic() > deadline:
            raise SystemExit("no item registered")
        time.sleep(0.05)
    service, _, path = str(items[-1]).partition("/")
    return service, bus.get_object(service, "/" + path if path else "/StatusNotifierItem")


def menu_items(bus, service, props):
    menu = bus.get_object(service, str(props["Menu"]))
    _revision, (root_id, root_props, children) = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
    out = []
    for child in children:
        cid, cprops, _ = child
        out.append({
            "id": int(cid),
            "type": str(cprops.get("type", "standard")),
            "label": str(cprops.get("label", "")),
            "enabled": bool(cprops.get("enabled", True)),
        })
    return menu, {"children_display": str(root_props.get("children-display", "")), "items": out}


def pixel(pixmap, x, y):
    width, height, data = pixmap
    i = (y * int(width) + x) * 4
    return [int(b) for b in data[i:i + 4]]  # A, R, G, B


def dump(bus):
    service, item = item_proxy(bus)
    props = item.GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
    _, menu = menu_items(bus, service, props)
    icon = props["IconPixmap"]
    tooltip = props["ToolTip"]
    result = {
        "service": service,
        "id": str(props["Id"]),
        "status": str(props["Status"]),
        "item_is_menu": bool(props["ItemIsMenu"]),
        "tooltip": str(tooltip[2]),
        "label": str(props["XAyatanaLabel"]),
        "icon_sizes": [[int(p[0]), int(p[1])] for p in icon],
        # the dot's centre, scaled to the pixmap, and a point far from it
        "icon_dot_pixel": pixel(icon[0], int(icon[0][0]) * 775 // 1024, int(icon[0][1]) * 249 // 1024) if icon else None,
        "icon_corner_pixel": pixel(icon[0], int(icon[0][0]) // 2, int(icon[0][1]) * 3 // 4) if icon else None,
        "menu": menu,
    }
    print(json.dumps(result, ensure_ascii=False))


def click(bus, label):
    service, item = item_proxy(bus)
    props = item.GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE)
    menu, layout = menu_items(bus, service, props)
    for entry in layout["items"]:
        if entry["label"] == label:
            menu.Event(entry["id"], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0), dbus_interface=MENU)
            print(json.dumps({"clicked": entry["id"]}))
            return
    raise SystemExit("no menu item " + label)


def main():
    bus = dbus.SessionBus()
    command = sys.argv[1]
    if command == "dump":
        dump(bus)
    elif command == "activate":
        _, item = item_proxy(bus)
        item.Activate(0, 0, dbus_interface=ITEM)
        print("{}")
    elif command == "click":
        click(bus, sys.argv[2])
    else:
        raise SystemExit("unknown command " + command)


if __name__ == "__main__":
    main()
