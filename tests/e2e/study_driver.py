#!/usr/bin/python3
"""Studies words in the program's "Study" window with real key presses, as a learner does.

Usage: study_driver.py PID MODE COUNT WRONG...
  MODE is flashcards, choice or typed; COUNT answers are given, right ones except the answers
  numbered WRONG (from 0). The window asks English words "enNN" whose German word is "deNN".

Each answer is printed as a line "word right grade seconds", seconds being the time from the
key that ends the answer (a grade, a choice, the Enter that goes on) to the next word's
appearing, as the accessibility bus reports it: the time of starting xdotool for the key and of
the bus's message are in it, so it is an upper bound. A last line "xdotool SECONDS" gives the
median time of starting xdotool for a key that the program ignores, for comparison.
"""
import re
import statistics
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

WORD = re.compile(r"^en\d\d$")
changes = []  # (time, new name) of the labels that show an asked word


def on_name(event):
    source = event.source
    try:
        if source.get_role() == Atspi.Role.LABEL:
            name = event.any_data if isinstance(event.any_data, str) else source.get_name()
            changes.append((time.perf_counter(), name))
    except GLib.Error:
        pass


def children(accessible):
    for i in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(i)
        if child is not None:
            yield child


def walk(accessible):
    for child in children(accessible):
        yield child
        yield from walk(child)


def window_of(pid, title):
    for app in children(Atspi.get_desktop(0)):
        if app.get_process_id() != pid:
            continue
        for window in children(app):
            if window.get_name() == title:
                return window
    return None


def pump(seconds):
    """Lets the bus's messages in for `seconds`."""
    context = GLib.MainContext.default()
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        context.iteration(False)
        time.sleep(0.0005)


def key(*names):
    started = time.perf_counter()
    subprocess.run(["xdotool", "key", "--clearmodifiers", *names], check=True)
    return started


def asked(window):
    for child in walk(window):
        if child.get_role() == Atspi.Role.LABEL and WORD.match(child.get_name() or ""):
            return child.get_name()
    return None


def wait_for_word(after, seen_before, deadline=10.0):
    """The first word shown after `after` other than `seen_before`, with its time."""
    end = time.perf_counter() + deadline
    context = GLib.MainContext.default()
    while time.perf_counter() < end:
        context.iteration(False)
        for at, name in changes:
            if at >= after and name and WORD.match(name) and name != seen_before:
                return name, at
        time.sleep(0.0002)
    return None, None


def options(window):
    found = {}
    for child in walk(window):
        name = child.get_name() or ""
        if child.get_role() == Atspi.Role.PUSH_BUTTON and re.match(r"^[1-4]   ", name):
            found[int(name[0])] = name[4:].split("   ")[0]
    return found


def main(argv):
    pid, mode, count = int(argv[0]), argv[1], int(argv[2])
    wrong = {int(n) for n in argv[3:]}
    window = window_of(pid, "Study")
    if window is None:
        print("no Study window", file=sys.stderr)
        return 1
    listener = Atspi.EventListener.new(on_name)
    listener.register("object:property-change:accessible-name")
    pump(0.3)
    word = asked(window)
    for n in range(count):
        if word is None:
            print("no word asked", file=sys.stderr)
            return 1
        answer = "de" + word[2:]
        right = n not in wrong
        changes.clear()
        if mode == "flashcards":
            key("space")
            pump(0.05)
            grade = 3 if right else 1
            started = key(str(grade))
        elif mode == "choice":
            shown = {}
            for _ in range(200):
                shown = options(window)
                if answer in shown.values():
                    break
                pump(0.01)
            place = next((k for k, v in shown.items() if v == answer), None)
            if place is None:
                print(f"no option {answer} for {word}: {shown}", file=sys.stderr)
                return 1
            grade = 3 if right else 1
            if right:
                started = key(str(place))
            else:
                key(str(place % 4 + 1))
                pump(0.1)
                started = key("Return")
        else:
            subprocess.run(["xdotool", "type", "--clearmodifiers", "--delay", "5",
                            answer if right else "zzzz"], check=True)
            key("Return")
            pump(0.1)
            grade = 3 if right else 1
            started = key("Return")
        name, at = wait_for_word(started, word)
        if name is None and n + 1 < count:
            print(f"no next word after {word}", file=sys.stderr)
            return 1
        print(word, 1 if right else 0, grade, f"{(at or started) - started:.4f}")
        sys.stdout.flush()
        word = name
    # The cost of starting xdotool itself: a key the window takes no action for.
    costs = []
    for _ in range(10):
        started = time.perf_counter()
        subprocess.run(["xdotool", "key", "--clearmodifiers", "shift"], check=True)
        costs.append(time.perf_counter() - started)
    print("xdotool", f"{statistics.median(costs):.4f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
