#!/usr/bin/env python3
"""The Linux program as a screen reader sees it, over AT-SPI: its own accessibility bus in a private D-Bus
session, the program on an Xvfb display against the demo host, read with pyatspi. The screen is a
terminal whose text holds the host's greeting; a later host line arrives as inserted text carrying only
what is new; the caret is the cursor's cell and follows it into the history; the status row is a label
with its text, the scroll bar named History follows the view, the find field is named by its label, and
menu items carry no key text in their names.

Usage: linux_atspi.py PELORIN DEMOHOST
"""

import os
import subprocess
import sys
import time

import desktop


def start_bus(d):
    """A session bus of the test's own; the accessibility bus is started from it on demand."""
    bus = d.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                  stderr=subprocess.DEVNULL, text=True)
    address = desktop.first_line(bus.stdout, "the session bus's address").strip()
    if not address:
        raise AssertionError("dbus-daemon did not start")
    d.env["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ.update(DBUS_SESSION_BUS_ADDRESS=address, DISPLAY=d.env["DISPLAY"])


def nodes(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from nodes(child)


class Reader:
    """The program's accessible tree and the text-change events of its terminal."""

    def __init__(self, pyatspi):
        from gi.repository import GLib
        self.pyatspi = pyatspi
        self.context = GLib.MainContext.default()
        self.inserted = []
        self.listener = lambda event: self.inserted.append((event.detail1, str(event.any_data)))
        pyatspi.Registry.registerEventListener(self.listener, "object:text-changed:insert")

    def pump(self):
        while self.context.iteration(False):
            pass

    def wait_for(self, what, condition):
        def pumped():
            self.pump()
            return condition()
        desktop.wait_for(what, pumped)

    def app(self):
        root = self.pyatspi.Registry.getDesktop(0)
        for i in range(root.childCount):
            app = root.getChildAtIndex(i)
            if app is not None and app.name == "pelorin":
                return app
        return None

    def find(self, role):
        return [n for n in nodes(self.app()) if n.getRole() == role]


def screen_text(terminal):
    text = terminal.queryText()
    return text.getText(0, text.characterCount)


def start_program(d, reader, pyatspi, session):
    """The program connected as the relay's session `session`, its greeting in the terminal's text."""
    out = open(os.path.join(d.home, "pelorin.out"), "a")
    program = d.start([d.program, "127.0.0.1", str(d.relay.port)], cwd=os.path.join(d.home, "run"),
                      stdout=out, stderr=subprocess.STDOUT)
    d.focus_main()
    desktop.wait_for("the greeting", lambda: d.relay.count() > session and
                     b"commands.\r\n> " in d.relay.received(session))
    reader.wait_for("the program on the accessibility bus", lambda: reader.app() is not None)
    reader.wait_for("the terminal", lambda: reader.find(pyatspi.ROLE_TERMINAL))
    terminal = reader.find(pyatspi.ROLE_TERMINAL)[0]
    reader.wait_for("the greeting in the screen's text", lambda: "Type HELP for the commands." in screen_text(terminal))
    return program


def run(d, program_path):
    d.program = program_path
    d.start_display()
    start_bus(d)
    for name in ("home", "config", "runtime", "run"):
        os.mkdir(os.path.join(d.home, name), 0o700)
    d.env.update(HOME=os.path.join(d.home, "home"), XDG_CONFIG_HOME=os.path.join(d.home, "config"),
                 XDG_RUNTIME_DIR=os.path.join(d.home, "runtime"), QT_QPA_PLATFORM="xcb",
                 QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    import pyatspi
    reader = Reader(pyatspi)
    program = start_program(d, reader, pyatspi, 0)
    terminal = reader.find(pyatspi.ROLE_TERMINAL)[0]
    lines = screen_text(terminal).split("\n")
    assert len(lines) == 24, "%d lines" % len(lines)
    assert lines[-1] == "> ", repr(lines[-1])
    text = terminal.queryText()
    assert text.caretOffset == text.characterCount, "caret %d of %d" % (text.caretOffset, text.characterCount)

    # A later host line: inserted text with the new lines only, not the screen again.
    reader.inserted.clear()
    desktop.command(d, 0, "many 3")
    reader.wait_for("the new lines as inserted text", lambda: "line 3 of 3" in "".join(t for _, t in reader.inserted))
    told = "".join(t for _, t in reader.inserted)
    assert "Morlane" not in told and "line 1 of 3" in told, repr(told)
    assert len(told) < 200, repr(told)

    # Up: the caret goes to the cell of the cursor on the line above, and that line is under it.
    d.keys("Up")
    reader.wait_for("the caret on the line above", lambda: terminal.queryText().caretOffset < text.characterCount - 2)
    text = terminal.queryText()
    line = text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_LINE_START)[0]
    assert line.startswith("line 3 of 3"), repr(line)
    d.keys("ctrl+End")

    # The scroll bar, named History: its value the top line's place, at its end with the bottom line,
    # 0 with the oldest line on top.
    desktop.command(d, 0, "many 40")
    reader.wait_for("the scroll bar", lambda: [n for n in reader.find(pyatspi.ROLE_SCROLL_BAR) if n.name == "History"])
    bar = [n for n in reader.find(pyatspi.ROLE_SCROLL_BAR) if n.name == "History"][0]
    reader.wait_for("the bar at its end", lambda: 0 < bar.queryValue().currentValue == bar.queryValue().maximumValue)
    d.keys("ctrl+Home")
    reader.wait_for("the bar at the oldest line", lambda: bar.queryValue().currentValue == 0)
    d.keys("ctrl+End")

    labels = [n.name for n in reader.find(pyatspi.ROLE_LABEL)]
    assert any(name.startswith("Connected to 127.0.0.1") for name in labels), labels
    d.keys("ctrl+shift+f")
    reader.wait_for("the find field", lambda: any(n.name == "Find:" for n in reader.find(pyatspi.ROLE_TEXT)))
    d.keys("Escape")

    items = [n.name for n in reader.find(pyatspi.ROLE_MENU_ITEM)]
    assert "Copy" in items and "Find..." in items, items
    assert not [name for name in items if "\t" in name or "Ctrl" in name], items
    d.quit(program)

    # ReadNewLines=0: the text keeps up with the host, and nothing is told as inserted.
    with open(os.path.join(d.home, "config", "pelorin.ini"), "w") as f:
        f.write("[Options]\nReadNewLines=0\n")
    program = start_program(d, reader, pyatspi, 1)
    terminal = reader.find(pyatspi.ROLE_TERMINAL)[0]
    reader.inserted.clear()
    desktop.command(d, 1, "many 2")
    reader.wait_for("the new lines in the text", lambda: "line 2 of 2" in screen_text(terminal))
    reader.pump()
    assert not reader.inserted, reader.inserted
    d.quit(program)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    d = desktop.Desktop(sys.argv[2])
    return desktop.run_test(d, lambda: run(d, sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
