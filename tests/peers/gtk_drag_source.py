#!/usr/bin/python3
"""A stand-in for a file manager in the drop tests: a GTK window that drags
the files named on its command line as text/uri-list, the way GTK file
managers do. Prints "ready X Y" (the window's centre on the screen) once
shown, and "dropped" when the drag has ended."""
import sys

import gi

gi.require_version("Gtk", "3.0")
gi.require_version("Gdk", "3.0")
from gi.repository import GLib, Gdk, Gtk  # noqa: E402

uris = [GLib.filename_to_uri(name, None) for name in sys.argv[1:]]

window = Gtk.Window(title="drag source")
window.set_default_size(120, 120)
area = Gtk.EventBox()
area.add(Gtk.Label(label="files"))
window.add(area)
area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK, [], Gdk.DragAction.COPY | Gdk.DragAction.LINK)
area.drag_source_add_uri_targets()


def on_data_get(_widget, _context, data, _info, _time):
    data.set_uris(uris)


def on_drag_end(_widget, _context):
    print("dropped", flush=True)
    GLib.timeout_add(200, Gtk.main_quit)


area.connect("drag-data-get", on_data_get)
area.connect("drag-end", on_drag_end)
window.connect("destroy", Gtk.main_quit)
window.show_all()


def report_ready():
    x, y = window.get_position()
    w, h = window.get_size()
    print("ready %d %d" % (x + w // 2, y + h // 2), flush=True)
    return False


GLib.timeout_add(500, report_ready)
Gtk.main()
