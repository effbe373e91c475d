#!/usr/bin/python3
"""Prints each com.canonical.Unity.LauncherEntry Update signal on the session bus as one JSON
line: the application URI, the count and whether the count is visible."""
import json

import dbus
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib


def on_update(uri, props):
    line = {"uri": str(uri)}
    if "count" in props:
        line["count"] = int(props["count"])
    if "count-visible" in props:
        line["count_visible"] = bool(props["count-visible"])
    print(json.dumps(line), flush=True)


def main():
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    bus.add_signal_receiver(on_update, signal_name="Update", dbus_interface="com.canonical.Unity.LauncherEntry")
    # The match rule is sent without waiting; a round trip to the bus daemon, which answers in
    # order, makes sure it is in place before the test starts emitting.
    bus.list_names()
    print("ready", flush=True)
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
