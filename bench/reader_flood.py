#!/usr/bin/env python3
"""A flood of host output through the Linux program with a screen reader listening and without, on an
Xvfb display, connected to the demo host through the tests' recording relay: with the accessibility
bridge on and an AT-SPI client listening for inserted text in a process of its own, or without any
accessibility bus. Each round starts the program once of each kind in turn, alone on the display (two
windows side by side slow the one below), sends MANY 10000 (about 200 kB) and times it from the Enter to
the program having taken in the last byte; prints the times and medians, their ratio, and what the
listener was told.

Usage: reader_flood.py PELORIN DEMOHOST [ROUNDS]   (run with Debian's /usr/bin/python3, for pyatspi)
"""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "programs"))
import desktop  # noqa: E402

LISTENER = r'''
import signal, sys
import pyatspi
from gi.repository import GLib
told = [0, 0]
def on(event):
    told[0] += 1
    told[1] += len(str(event.any_data))
def done():
    print("%d inserted-text events, %d characters" % tuple(told), flush=True)
    sys.exit(0)
pyatspi.Registry.registerEventListener(on, "object:text-changed:insert")
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, done)
print("ready", flush=True)
pyatspi.Registry.start()
'''
END = b"line 10000 of 10000\r\n> "


def start(d, argv, env, **kwargs):
    child = subprocess.Popen(argv, env=env, **kwargs)
    d.children.append(child)
    return child


def start_program(d, program, env, session):
    child = start(d, [program, "127.0.0.1", str(d.relay.port)], env, cwd=os.path.join(d.home, "run"),
                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    desktop.wait_for("the greeting", lambda: d.relay.count() > session and
                     b"commands.\r\n> " in d.relay.received(session))
    return d.xdotool("search", "--sync", "--onlyvisible", "--pid", str(child.pid))[-1]


def flood(d, window, session):
    d.xdotool("windowfocus", "--sync", window)
    since = len(d.relay.received(session))
    d.type("many 10000")
    start = time.monotonic()
    d.xdotool("key", "Return")
    desktop.wait_for("the host's answer", lambda: d.relay.received(session)[since:].endswith(END))
    d.relay.settle(session)
    return time.monotonic() - start


def run(d, program, rounds):
    d.start_display()
    bus = d.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                  stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    for name in ("home", "config", "runtime", "run"):
        os.mkdir(os.path.join(d.home, name), 0o700)
    base = dict(d.env, HOME=os.path.join(d.home, "home"), XDG_CONFIG_HOME=os.path.join(d.home, "config"),
                XDG_RUNTIME_DIR=os.path.join(d.home, "runtime"), QT_QPA_PLATFORM="xcb")
    base.pop("DBUS_SESSION_BUS_ADDRESS", None)
    reader_env = dict(base, DBUS_SESSION_BUS_ADDRESS=address, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    listener = start(d, [sys.executable, "-c", LISTENER], reader_env, stdout=subprocess.PIPE, text=True)
    listener.stdout.readline()
    envs = {"with a reader": reader_env, "without": base}
    times = {name: [] for name in envs}
    session = 0
    for _ in range(rounds):
        for name, env in envs.items():
            window = start_program(d, program, env, session)
            times[name].append(flood(d, window, session))
            d.quit(d.children[-1])
            session += 1
    for name, t in times.items():
        print("%-14s %s  median %.3f s" % (name, " ".join("%.3f" % x for x in t), statistics.median(t)))
    print("ratio of the medians, with / without: %.2f" %
          (statistics.median(times["with a reader"]) / statistics.median(times["without"])))
    listener.terminate()
    print(listener.stdout.read().strip())


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    d = desktop.Desktop(sys.argv[2])
    try:
        run(d, sys.argv[1], int(sys.argv[3]) if len(sys.argv) == 4 else 7)
    finally:
        d.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
