#!/usr/bin/python3
"""A stand-in org.freedesktop.Notifications service for the tests.

Owns the service name on the session bus and takes one JSON command per line on standard input,
answering one JSON line on standard output:
  {"cmd": "last"}                              the last Notify call
  {"cmd": "invoke", "id": N, "action": "k"}    ActionInvoked from the service
  {"cmd": "close", "id": N}                    NotificationClosed (dismissed)
  {"cmd": "forge", "id": N, "action": "k"}     ActionInvoked from another connection, sent both
                                               to everyone and straight to the last caller
  {"cmd": "caps", "caps": [...]}               the capabilities to announce
  {"cmd": "release"} / {"cmd": "own"}          give up / take the service name
"""
import json
import os
import sys

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
intruder = dbus.bus.BusConnection(os.environ["DBUS_SESSION_BUS_ADDRESS"])


class Server(dbus.service.Object):
    def __init__(self):
        super().__init__(bus, PATH)
        self.caps = ["actions", "body", "body-markup"]
        self.next_id = 0
        self.last = None

    @dbus.service.method(NAME, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return self.caps

    @dbus.service.method(NAME, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("fake", "kova-tests", "1", "1.2")

    @dbus.service.method(NAME, in_signature="susssasa{sv}i", out_signature="u", sender_keyword="sender")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout, sender=None):
        self.next_id += 1
        self.last = {
            "id": self.next_id, "app_name": str(app_name), "replaces_id": int(replaces_id),
            "app_icon": str(app_icon), "summary": str(summary), "body": str(body),
            "actions": [str(a) for a in actions], "hints": {str(k): str(v) for k, v in hints.items()},
            "timeout": int(timeout), "sender": str(sender),
        }
        return dbus.UInt32(self.next_id)

    @dbus.service.method(NAME, in_signature="u", out_signature="")
    def CloseNotification(self, id):
        self.NotificationClosed(id, 3)

    @dbus.service.signal(NAME, signature="us")
    def ActionInvoked(self, id, action):
        pass

    @dbus.service.signal(NAME, signature="uu")
    def NotificationClosed(self, id, reason):
        pass


server = Server()


def forge(id, action):
    for destination in (None, server.last["sender"]):
        message = dbus.lowlevel.SignalMessage(PATH, NAME, "ActionInvoked")
        message.append(dbus.UInt32(id), action, signature="us")
        if destination:
            message.set_destination(destination)
        intruder.send_message(message)
    intruder.flush()


def handle(command):
    cmd = command["cmd"]
    if cmd == "last":
        return server.last
    if cmd == "invoke":
        server.ActionInvoked(dbus.UInt32(command["id"]), command["action"])
    elif cmd == "close":
        server.NotificationClosed(dbus.UInt32(command["id"]), dbus.UInt32(2))
    elif cmd == "forge":
        forge(command["id"], command["action"])
    elif cmd == "caps":
        server.caps = command["caps"]
    elif cmd == "release":
        bus.release_name(NAME)
    elif cmd == "own":
        bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
    else:
        return {"error": "unknown command " + cmd}
    bus.flush()
    return "ok"


def on_input(source, condition):
    line = sys.stdin.readline()
    if not line:
        loop.quit()
        return False
    print(json.dumps(handle(json.loads(line))), flush=True)
    return True


bus.request_name(NAME, dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, on_input)
print(json.dumps({"ready": True}), flush=True)
loop.run()
