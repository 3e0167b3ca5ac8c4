#!/usr/bin/python3
"""Reads the program's windows the way a screen reader does.

Usage: screen_reader.py PID [TITLE]        the text of the box titled TITLE ("Tolvane!")
       screen_reader.py --lists PID TITLE [N]  the lists of the window titled TITLE, one line
                                               each (only their first N items when given)
       screen_reader.py --labels PID TITLE the labels of the window titled TITLE, one line each
       screen_reader.py --where PID TITLE NAME  the screen point (x y) of the middle of the
                                                push button, list item or combo box NAME in
                                                that window

Qt publishes every window to the accessibility bus (AT-SPI), so what a box says and what a list
holds can be read as a blind learner hears it, without any help from the program. A box's text
is printed with its lines as they stand; a list is printed as its items joined by " | " (the
lists of combo boxes are left out). Exits 1 when the process shows no such window.
"""
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

BOX_ROLES = {Atspi.Role.ALERT, Atspi.Role.DIALOG}


def children(accessible):
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            yield child


def showing(accessible):
    return accessible.get_state_set().contains(Atspi.StateType.SHOWING)


def labels(accessible):
    for child in children(accessible):
        if child.get_role() == Atspi.Role.LABEL and child.get_name():
            yield child.get_name()
        else:
            yield from labels(child)


def lists(accessible, first=None):
    for child in children(accessible):
        role = child.get_role()
        if role == Atspi.Role.COMBO_BOX:
            continue
        if role == Atspi.Role.LIST:
            items = []
            for item in children(child):
                if first is not None and len(items) >= first:
                    break
                if item.get_role() == Atspi.Role.LIST_ITEM:
                    items.append(item.get_name())
            yield items
        else:
            yield from lists(child, first)


def windows(pid, title, roles=None):
    desktop = Atspi.get_desktop(0)
    for app in children(desktop):
        if app.get_process_id() != pid:
            continue
        for window in children(app):
            if window.get_name() != title or not showing(window):
                continue
            if roles is None or window.get_role() in roles:
                yield window


CLICKABLE = {Atspi.Role.PUSH_BUTTON, Atspi.Role.LIST_ITEM, Atspi.Role.COMBO_BOX}


def buttons(accessible, name):
    for child in children(accessible):
        if child.get_role() in CLICKABLE and child.get_name() == name:
            yield child
        else:
            yield from buttons(child, name)


def main(argv):
    if argv and argv[0] == "--where":
        pid, title, name = int(argv[1]), argv[2], argv[3]
        for window in windows(pid, title):
            for button in buttons(window, name):
                box = button.get_extents(Atspi.CoordType.SCREEN)
                if box.width > 0 and box.height > 0:
                    print(box.x + box.width // 2, box.y + box.height // 2)
                    return 0
        return 1
    if argv and argv[0] == "--labels":
        pid, title = int(argv[1]), argv[2]
        for window in windows(pid, title):
            for text in labels(window):
                print(text)
            return 0
        return 1
    if argv and argv[0] == "--lists":
        pid, title = int(argv[1]), argv[2]
        first = int(argv[3]) if len(argv) > 3 else None
        for window in windows(pid, title):
            for items in lists(window, first):
                print(" | ".join(items))
            return 0
        return 1
    pid = int(argv[0])
    title = argv[1] if len(argv) > 1 else "Tolvane!"
    for window in windows(pid, title, BOX_ROLES):
        texts = list(labels(window))
        if texts:
            sys.stdout.write(texts[0])
            return 0
    return 1


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except GLib.Error:
        sys.exit(1)
    except BrokenPipeError:
        # The reader stopped at the line it looked for.
        sys.exit(0)
