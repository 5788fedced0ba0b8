#!/usr/bin/python3
# Ctrl+Home and Ctrl+End in the whole programs: pelorin and pelorin.exe under wine, each on an Xvfb display
# with about 15,000 short stored lines from a loopback host (NTextblocks=250). Each key is timed from its
# XTEST press, made just after a blink's paint, to the last of the paints it brings (X DAMAGE; paints
# less than a quiet spell apart): the moment the screen shows the oldest or the bottom line. Rounds interleaved, the builds in turn; prints each build's
# medians per key and, with a build before given, its ratio to the other.
#
#   bench/jump_keys.py --pelorin build/qt/pelorin --exe build-win32/win32/pelorin.exe
#       [--pelorin-before OTHER/qt/pelorin] [--exe-before OTHER/win32/pelorin.exe] [--rounds 3] [--presses 5]
import argparse
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import flood_bench as fb  # noqa: E402  the host's session, the display and its damage

LINES = 20000   # short lines sent; the store keeps the newest of them, about 15,000
QUIET = 0.25    # seconds: a gap this long ends the paints a key brought
KEYS = [("ctrl+Home", "Home"), ("ctrl+End", "End")]


def listing():
    return b"".join(b"%05d ok\r\n" % (n % 100000) for n in range(LINES))


def press(screen, key):
    from Xlib import X, XK
    from Xlib.ext import xtest
    ctrl = screen.d.keysym_to_keycode(XK.string_to_keysym("Control_L"))
    code = screen.d.keysym_to_keycode(XK.string_to_keysym(key))
    xtest.fake_input(screen.d, X.KeyPress, ctrl)
    xtest.fake_input(screen.d, X.KeyPress, code)
    xtest.fake_input(screen.d, X.KeyRelease, code)
    xtest.fake_input(screen.d, X.KeyRelease, ctrl)
    screen.d.sync()


def timed_key(screen, key):
    """Milliseconds from the key to the last paint of those it brought (paints less than QUIET apart);
    None when none came. The key goes just after a blink's paint, so that the next blink, 400 ms on,
    comes after the quiet spell; while the key's move runs, the program's one thread does not blink."""
    since = time.monotonic()
    while time.monotonic() - since < 1.0 and not screen.events_between(since, time.monotonic()):
        time.sleep(0.002)
    start = time.monotonic()
    press(screen, key)
    deadline = start + 20
    while time.monotonic() < deadline:
        time.sleep(0.005)
        now = time.monotonic()
        painted = screen.events_between(start, now)
        if painted and now - painted[-1] > QUIET:
            last = painted[0]
            for t in painted:
                if t - last > QUIET:
                    break
                last = t
            return (last - start) * 1000
    return None


def write_settings(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("[Options]\nNTextblocks=250\n")


def wine_settings(prefix):
    users = os.path.join(prefix, "drive_c", "users")
    for user in os.listdir(users):
        roaming = os.path.join(users, user, "AppData", "Roaming")
        if os.path.isdir(roaming) and user != "Public":
            return os.path.join(roaming, "pelorin.ini")
    raise RuntimeError("no application-data folder in the wine prefix")


def measure(program, listener, screen, data, presses):
    before = {w.id for w in screen.top_windows()}
    proc = subprocess.Popen(program.command, env=program.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    times = {name: [] for name, _ in KEYS}
    try:
        listener.settimeout(60)
        conn, _ = listener.accept()
        session = fb.Session(conn)
        window = screen.new_window(before)
        if window is None:
            raise RuntimeError("no window")
        time.sleep(1.0)
        screen.watch(window)
        screen.focus(window)
        if session.timed(data) is None:
            raise RuntimeError("no reply to the timing mark")
        time.sleep(1.0)
        for _ in range(presses):
            for name, key in KEYS:
                ms = timed_key(screen, key)
                if ms is not None:
                    times[name].append(ms)
    finally:
        fb.stop(screen, proc, program)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--pelorin", default="build/qt/pelorin")
    parser.add_argument("--exe", default="build-win32/win32/pelorin.exe")
    parser.add_argument("--pelorin-before", default=None)
    parser.add_argument("--exe-before", default=None)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--presses", type=int, default=5)
    args = parser.parse_args()
    fb.install()
    home = tempfile.mkdtemp(prefix="pelorin-jump-")
    screen = fb.Screen(90 + os.getpid() % 100)
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = str(listener.getsockname()[1])
    env = dict(os.environ, DISPLAY=screen.name, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               QT_QPA_PLATFORM="xcb")
    wine_env = dict(env, WINEPREFIX=os.path.join(home, "wine"), WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    chosen = []
    for name, path, before in (("pelorin", args.pelorin, args.pelorin_before),
                               ("pelorin.exe", args.exe, args.exe_before)):
        wine = name.endswith(".exe")
        for label, p in ((name, path), (name + " before", before)):
            if p and os.path.exists(p):
                command = (["wine", p] if wine else [p]) + ["127.0.0.1", port]
                chosen.append(fb.Program(label, command, wine_env if wine else env, True))
    write_settings(os.path.join(home, ".config", "pelorin.ini"))
    if any(p.name.startswith("pelorin.exe") for p in chosen):
        subprocess.run(["wineboot", "-i"], env=wine_env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        write_settings(wine_settings(wine_env["WINEPREFIX"]))
    data = listing()
    results = {p.name: {name: [] for name, _ in KEYS} for p in chosen}
    try:
        for r in range(args.rounds):
            for p in chosen:
                got = measure(p, listener, screen, data, args.presses)
                for name, values in got.items():
                    results[p.name][name].append(statistics.median(values) if values else None)
                print("round %d %s: %s" % (r + 1, p.name, ", ".join(
                    "%s %s ms" % (n, fb.show(results[p.name][n][-1])) for n, _ in KEYS)), flush=True)
    finally:
        screen.stop()
    medians = {}
    for p in chosen:
        medians[p.name] = {n: statistics.median([v for v in results[p.name][n] if v is not None] or [0])
                           for n, _ in KEYS}
        print("%s: %s" % (p.name, ", ".join("%s median %.1f ms" % (n, medians[p.name][n]) for n, _ in KEYS)))
    for p in chosen:
        before = p.name + " before"
        if before in medians:
            for n, _ in KEYS:
                if medians[p.name][n] > 0:
                    print("%s %s: the build before takes %.1fx as long" % (p.name, n, medians[before][n] / medians[p.name][n]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
