#!/usr/bin/python3
# Whole programs under a flood: pelorin, PuTTY, xterm running telnet and pelorin.exe under wine, each on an Xvfb display against one loopback telnet host.
#
# For each program and round (rounds interleaved, programs in turn): the two streams, each timed from its
# first byte to the client's reply to IAC DO TIMING-MARK sent after it; the frames drawn during the
# generated stream (X DAMAGE rectangles grouped into frames: a frame is the rectangles within 2 ms of its
# first; each notice re-armed as it comes); keys typed through XTEST during a flood, timed to their arrival at the host; and the time from
# one byte after a quiet spell to its first paint. Prints each program's medians, the ratios to the
# faster peer and, with a second build of pelorin given, each build's ratio to the other; and the load
# average of the machine at the start and the end. Installs the Debian packages it needs.
#
#   bench/flood_bench.py --pelorin build/qt/pelorin --exe build-win32/win32/pelorin.exe [--rounds 3]
#       [--mbytes 25] [--only pelorin,putty,xterm,wine] [--memory 200]
#       [--pelorin-before OTHER/build/qt/pelorin] [--exe-before OTHER/build-win32/win32/pelorin.exe]
import argparse
import bisect
import os
import random
import select
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PACKAGES = ["xvfb", "putty", "xterm", "inetutils-telnet", "python3-xlib", "wine", "wine32"]
IAC, DO, WILL, WONT, TM, ECHO, SGA = 255, 253, 251, 252, 6, 1, 3
BLOCK = 64 * 1024
FRAME_GAP = 0.002     # rectangles within this of a frame's first belong to it
KEY = "k"
KEYS = 20             # typed during a flood, one every KEY_GAP seconds
KEY_GAP = 0.15
QUIET_SAMPLES = 10
QUIET_SPELL = 0.4
BLINK_AREA = 2000     # pelorin's cursor blink draws one cell: smaller rectangles are not a paint


def install():
    missing = [p for p in PACKAGES if subprocess.run(["dpkg-query", "-W", "-f=${Status}", p], capture_output=True,
                                                     text=True).stdout.find("install ok installed") < 0]
    if not missing:
        return
    print("Installing:", " ".join(missing), flush=True)
    as_root = [] if os.geteuid() == 0 else ["sudo"]
    subprocess.run(as_root + ["apt-get", "update", "-qq"], check=True)
    subprocess.run(as_root + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing, check=True,
                   env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))


def generated_stream(size):
    rnd = random.Random(18)
    lines, total = [], 0
    while total < size:
        n = rnd.randint(20, 80)
        line = bytes(0x20 + b % 95 for b in rnd.randbytes(n)) + b"\r\n"
        lines.append(line)
        total += len(line)
    return b"".join(lines)


def licence_stream(size):
    texts = []
    folder = "/usr/share/common-licenses"
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                texts.append(f.read())
    one = b"".join(texts).replace(b"\r\n", b"\n").replace(b"\n", b"\r\n").replace(b"\xff", b"?")
    return (one * (size // len(one) + 1))[:size]


class Session:
    """The host's side of one connection: what it sends, and a reader noting option replies and keys."""

    def __init__(self, conn):
        self.conn = conn
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.lock = threading.Condition()
        self.marks = 0
        self.keys = []
        self.closed = False
        threading.Thread(target=self.read, daemon=True).start()
        conn.sendall(bytes([IAC, WILL, ECHO, IAC, WILL, SGA]))

    def read(self):
        state = 0
        while True:
            try:
                data = self.conn.recv(65536)
            except OSError:
                data = b""
            now = time.monotonic()
            if not data:
                with self.lock:
                    self.closed = True
                    self.lock.notify_all()
                return
            with self.lock:
                for b in data:
                    if state == 0:
                        if b == IAC:
                            state = 1
                        elif b == ord(KEY):
                            self.keys.append(now)
                    elif state == 1:
                        state = 2 if b in (WILL, WONT, DO, 254) else 0
                    else:
                        if b == TM:
                            self.marks += 1
                        state = 0
                self.lock.notify_all()

    def send(self, data):
        for at in range(0, len(data), BLOCK):
            self.conn.sendall(data[at:at + BLOCK])

    def timed(self, data, timeout=600):
        """Seconds from the first byte of data to the reply to the timing mark after it."""
        with self.lock:
            marks = self.marks
        start = time.monotonic()
        self.send(data)
        self.conn.sendall(bytes([IAC, DO, TM]))
        with self.lock:
            self.lock.wait_for(lambda: self.marks > marks or self.closed, timeout)
            if self.marks <= marks:
                return None
        return time.monotonic() - start


class Screen:
    """An Xvfb display, its damage events and synthetic keys."""

    def __init__(self, number):
        from Xlib import display
        self.name = ":%d" % number
        self.server = subprocess.Popen(["Xvfb", self.name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            try:
                self.d = display.Display(self.name)
                self.events = display.Display(self.name)
                break
            except Exception:
                time.sleep(0.1)
        self.events.damage_query_version()
        self.lock = threading.Lock()   # the damage list, and the events connection
        self.times = []    # of each damage rectangle, in order
        self.areas = []
        self.watched = set()
        self.damages = []
        threading.Thread(target=self.listen, daemon=True).start()

    def listen(self):
        """Each damage notice re-armed at once: every drawing after it gives the next one."""
        from Xlib.error import ConnectionClosedError
        while True:
            select.select([self.events.fileno()], [], [], 0.01)
            now = time.monotonic()
            with self.lock:
                got = False
                try:
                    pending = self.events.pending_events()
                except ConnectionClosedError:
                    return  # the display has ended
                while pending:
                    pending -= 1
                    ev = self.events.next_event()
                    if type(ev).__name__ == "DamageNotify":
                        self.times.append(now)
                        self.areas.append(ev.area.width * ev.area.height)
                        got = True
                if got:
                    for d in self.damages:
                        self.events.damage_subtract(d)
                    self.events.flush()

    def top_windows(self):
        from Xlib import X
        found = []
        for w in self.d.screen().root.query_tree().children:
            try:
                a = w.get_attributes()
                g = w.get_geometry()
            except Exception:
                continue
            if a.map_state == X.IsViewable and a.win_class == X.InputOutput and g.width > 100 and g.height > 100:
                found.append(w)
        return found

    def new_window(self, before, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for w in self.top_windows():
                if w.id not in before:
                    return w
            time.sleep(0.1)
        return None

    def watch(self, window):
        """Damage of the window and of every window inside it."""
        from Xlib.ext import damage
        with self.lock:
            todo = [self.events.create_resource_object("window", window.id)]
            while todo:
                w = todo.pop()
                if w.id not in self.watched:
                    self.damages.append(w.damage_create(damage.DamageReportNonEmpty))
                    self.watched.add(w.id)
                todo.extend(w.query_tree().children)
            self.events.flush()

    def unwatch(self):
        """The program has ended, and its windows with their damage objects."""
        with self.lock:
            self.damages = []
            self.watched = set()

    def focus(self, window):
        from Xlib import X
        from Xlib.ext import xtest
        g = window.get_geometry()
        xtest.fake_input(self.d, X.MotionNotify, x=g.x + g.width // 2, y=g.y + g.height // 2)
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        self.d.sync()

    def key(self, char):
        from Xlib import X, XK
        from Xlib.ext import xtest
        code = self.d.keysym_to_keycode(XK.string_to_keysym(char))
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        self.d.sync()

    def events_between(self, start, end, min_area=0):
        with self.lock:
            first = bisect.bisect_left(self.times, start)
            last = bisect.bisect_right(self.times, end)
            return [self.times[i] for i in range(first, last) if self.areas[i] >= min_area]

    def stop(self):
        self.server.terminate()
        self.server.wait()


def frames(times):
    count, first = 0, None
    for t in times:
        if first is None or t - first > FRAME_GAP:
            count += 1
            first = t
    return count


class Program:
    def __init__(self, name, command, env, blinks):
        self.name, self.command, self.env, self.blinks = name, command, env, blinks


def programs(args, port, home, screen):
    """The programs of --only in turn, each build given with --*-before right after its own."""
    env = dict(os.environ, DISPLAY=screen.name, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               QT_QPA_PLATFORM="xcb")
    wine_env = dict(env, WINEPREFIX=os.path.join(home, "wine"), WINEDEBUG="-all",
                    WINEDLLOVERRIDES="mscoree,mshtml=")
    found = {
        "pelorin": Program("pelorin", [args.pelorin, "127.0.0.1", str(port)], env, True),
        "putty": Program("putty", ["putty", "-telnet", "127.0.0.1", "-P", str(port)], env, False),
        "xterm": Program("xterm+telnet", ["xterm", "-e", "telnet", "127.0.0.1", str(port)], env, False),
        "wine": Program("pelorin.exe", ["wine", args.exe, "127.0.0.1", str(port)], wine_env, True),
    }
    before = {
        "pelorin": args.pelorin_before and Program(
            "pelorin before", [args.pelorin_before, "127.0.0.1", str(port)], env, True),
        "wine": args.exe_before and Program(
            "pelorin.exe before", ["wine", args.exe_before, "127.0.0.1", str(port)], wine_env, True),
    }
    chosen = []
    for n in args.only.split(","):
        if n in found and (n != "wine" or args.exe):
            chosen.append(found[n])
        if before.get(n):
            chosen.append(before[n])
    return chosen


def peak_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def stop(screen, proc, program):
    """Ends a round: the screen no longer watched, the program ended (killed after 10 s), and under wine
    its server too."""
    screen.unwatch()
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
    if program.name.startswith("pelorin.exe"):
        subprocess.run(["wineserver", "-k"], env=program.env, stderr=subprocess.DEVNULL)


def measure(program, listener, screen, streams, memory_bytes):
    before = {w.id for w in screen.top_windows()}
    proc = subprocess.Popen(program.command, env=program.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    result = {}
    try:
        listener.settimeout(60)
        conn, _ = listener.accept()
        session = Session(conn)
        window = screen.new_window(before)
        if window is None:
            raise RuntimeError("no window")
        time.sleep(1.0)  # the client settles its options and its first paint
        screen.watch(window)
        screen.focus(window)
        for name, data in streams:
            start = time.monotonic()
            seconds = session.timed(data)
            if seconds is None:
                raise RuntimeError("no reply to the timing mark")
            result[name] = len(data) / seconds / 1e6
            if name == "generated":
                area = BLINK_AREA if program.blinks else 0
                result["fps"] = frames(screen.events_between(start, start + seconds, area)) / seconds
        result.update(key_delays(session, screen, streams[0][1]))
        result["quiet"] = quiet_latency(session, screen, program.blinks)
        if memory_bytes and program.name == "pelorin":
            flood = streams[0][1]
            for _ in range(memory_bytes // len(flood) + 1):
                session.send(flood)
            session.timed(b"")
            result["peak_kb"] = peak_kb(proc.pid)
    finally:
        stop(screen, proc, program)
    return result


def key_delays(session, screen, flood):
    """Keys typed through XTEST while the host floods; each timed to its arrival at the host."""
    with session.lock:
        session.keys.clear()
    stop = threading.Event()

    def flooding():
        while not stop.is_set():
            session.send(flood[:16 * BLOCK])

    sender = threading.Thread(target=flooding, daemon=True)
    sender.start()
    time.sleep(0.5)
    pressed = []
    for _ in range(KEYS):
        pressed.append(time.monotonic())
        screen.key(KEY)
        time.sleep(KEY_GAP)
    stop.set()
    sender.join()
    session.timed(b"")
    with session.lock:
        session.lock.wait_for(lambda: len(session.keys) >= KEYS, 60)
        got = list(session.keys)
    delays = [(g - p) * 1000 for p, g in zip(pressed, got)]
    return {"key_median_ms": statistics.median(delays) if delays else None,
            "key_max_ms": max(delays) if delays else None, "keys_lost": KEYS - len(got)}


def quiet_latency(session, screen, blinks):
    """Milliseconds from one byte after a quiet spell to the first paint after it (median)."""
    samples = []
    area = BLINK_AREA if blinks else 0
    for _ in range(QUIET_SAMPLES):
        time.sleep(QUIET_SPELL)
        start = time.monotonic()
        session.conn.sendall(b".")
        deadline = start + 1.0
        while time.monotonic() < deadline:
            after = screen.events_between(start, deadline, area)
            if after:
                samples.append((after[0] - start) * 1000)
                break
            time.sleep(0.001)
    return statistics.median(samples) if samples else None


def median_of(rounds, key):
    values = [r[key] for r in rounds if r.get(key) is not None]
    return statistics.median(values) if values else None


def show(value, unit=""):
    return "-" if value is None else ("%.2f%s" % (value, unit))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--pelorin", default="build/qt/pelorin")
    parser.add_argument("--exe", default="build-win32/win32/pelorin.exe")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--mbytes", type=float, default=25)
    parser.add_argument("--wine-mbytes", type=float, default=None, help="smaller streams for pelorin.exe")
    parser.add_argument("--only", default="pelorin,putty,xterm,wine")
    parser.add_argument("--memory", type=int, default=0, help="MB of a last flood for pelorin's peak memory")
    parser.add_argument("--pelorin-before", default=None, help="another build of pelorin, measured beside it")
    parser.add_argument("--exe-before", default=None, help="another build of pelorin.exe, measured beside it")
    args = parser.parse_args()
    install()
    if args.exe and not os.path.exists(args.exe):
        args.exe = None
    if args.exe_before and not os.path.exists(args.exe_before):
        args.exe_before = None
    loads = [os.getloadavg()]
    size = int(args.mbytes * 1e6)
    streams = [("generated", generated_stream(size)), ("licences", licence_stream(size))]
    wine_size = int((args.wine_mbytes or args.mbytes) * 1e6)
    wine_streams = [(n, d[:wine_size]) for n, d in streams]
    home = tempfile.mkdtemp(prefix="pelorin-flood-")
    screen = Screen(90 + os.getpid() % 100)
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    results = {}
    try:
        chosen = programs(args, port, home, screen)
        wine = [p for p in chosen if p.name.startswith("pelorin.exe")]
        if wine:
            subprocess.run(["wineboot", "-i"], env=wine[0].env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        for r in range(args.rounds):
            for p in chosen:
                mine = wine_streams if p.name.startswith("pelorin.exe") else streams
                memory = args.memory * 1000000 if r == args.rounds - 1 else 0
                try:
                    got = measure(p, listener, screen, mine, memory)
                except Exception as e:  # a program that fails is reported, the others go on
                    got = {"error": str(e)}
                results.setdefault(p.name, []).append(got)
                print("round %d %s: %s" % (r + 1, p.name, got), flush=True)
    finally:
        screen.stop()
        shutil.rmtree(home, ignore_errors=True)
    loads.append(os.getloadavg())
    report(results)
    print("load average (1, 5, 15 min): %s at the start, %s at the end" % tuple(
        "%.2f %.2f %.2f" % load for load in loads))


def report(results):
    print("\nmedians of %d rounds" % max(len(v) for v in results.values()))
    print("%-19s %10s %10s %8s %10s %10s %6s %10s %9s" % ("program", "gen MB/s", "lic MB/s", "fps",
                                                        "key med", "key max", "lost", "quiet ms", "peak kB"))
    med = {}
    for name, rounds in results.items():
        m = {k: median_of(rounds, k) for k in ("generated", "licences", "fps", "key_median_ms", "key_max_ms",
                                               "keys_lost", "quiet", "peak_kb")}
        med[name] = m
        print("%-19s %10s %10s %8s %10s %10s %6s %10s %9s" % (
            name, show(m["generated"]), show(m["licences"]), show(m["fps"]), show(m["key_median_ms"]),
            show(m["key_max_ms"]), show(m["keys_lost"]), show(m["quiet"]), show(m["peak_kb"])))
    peers = [n for n in ("putty", "xterm+telnet") if n in med]
    for stream in ("generated", "licences"):
        best = max((med[n][stream] for n in peers if med[n][stream]), default=None)
        if not best:
            continue
        for name in ("pelorin", "pelorin before", "pelorin.exe", "pelorin.exe before"):
            if name in med and med[name][stream]:
                print("%s %s: %.2fx the faster peer (%.2f MB/s)" % (name, stream, med[name][stream] / best, best))
    for name in ("pelorin", "pelorin.exe"):
        before = name + " before"
        if name not in med or before not in med:
            continue
        for key in ("generated", "licences", "fps"):
            if med[name][key] and med[before][key]:
                print("%s %s: %.2fx the build before" % (name, key, med[name][key] / med[before][key]))


if __name__ == "__main__":
    sys.exit(main())
