#!/usr/bin/python3
"""Prints, as JSON lines with the wall-clock time in milliseconds, every dock badge update
(Unity LauncherEntry) and every tray menu text change (dbusmenu) seen on the session bus."""
import json
import time

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


def emit(kind, value):
    print(json.dumps({"kind": kind, "value": value, "at": time.time() * 1000}), flush=True)


def on_badge(uri, props):
    emit("badge", int(props.get("count", 0)))


def on_menu(updated, removed):
    for _id, props in updated:
        if "label" in props:
            emit("tray", str(props["label"]))


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    bus.add_signal_receiver(on_badge, signal_name="Update", dbus_interface="com.canonical.Unity.LauncherEntry")
    bus.add_signal_receiver(on_menu, signal_name="ItemsPropertiesUpdated", dbus_interface="com.canonical.dbusmenu")
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
