#!/usr/bin/env python3
"""pelorin.exe for real, under wine on its own display, against the demo host running natively.

Usage: program_e2e.py PELORIN_EXE DEMOHOST WINE_RUN [SCREENSHOT_FOLDER]

The program runs in a wine prefix of its own (its own application-data folder) made in a private
folder of the current folder, on an Xvfb display of its own, with a recording relay between it and the
demo host, so that what it sends is seen byte for byte. Every wait is bounded. Screenshots of the
refused, connected and full-screen windows go to the screenshot folder when one is given.
"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

WAIT = 30  # seconds for anything to happen
SCREEN = (1280, 1024)
MAIN_TITLE = r"^pelorin( - .*:[0-9]+.*)?$"  # the main window's title in every state; not the dialog's

DO_ECHO_DO_SGA_WILL_TTYPE = bytes([255, 253, 1, 255, 253, 3, 255, 251, 24])
TTYPE_IS_DUMB = bytes([255, 250, 24, 0]) + b"dumb" + bytes([255, 240])


class Relay:
    """Passes connections through to the demo host, one at a time, keeping what the client sent."""

    def __init__(self, target_port):
        self.target = target_port
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.sessions = []  # bytes from the client, one entry per connection
        self.stop = False
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        self.listener.settimeout(0.2)
        while not self.stop:
            try:
                client, _ = self.listener.accept()
            except socket.timeout:
                continue
            with self.lock:
                self.sessions.append(b"")
                index = len(self.sessions) - 1
            server = socket.create_connection(("127.0.0.1", self.target), timeout=WAIT)
            threading.Thread(target=self.pass_on, args=(client, server, index), daemon=True).start()
            threading.Thread(target=self.pass_on, args=(server, client, None), daemon=True).start()

    def pass_on(self, source, sink, index):
        try:
            while True:
                data = source.recv(4096)
                if not data:
                    break
                if index is not None:
                    with self.lock:
                        self.sessions[index] += data
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def sent(self, index):
        with self.lock:
            return self.sessions[index] if index < len(self.sessions) else b""

    def count(self):
        with self.lock:
            return len(self.sessions)


def wait_for(what, condition, seconds=WAIT):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Test:
    def __init__(self, exe, demohost, wine_run, shots=None):
        self.exe = exe
        self.wine_run = wine_run
        self.shots = shots
        self.home = tempfile.mkdtemp(prefix="program-e2e-", dir=os.getcwd())
        self.prefix = os.path.join(self.home, "prefix")
        self.run_dir = os.path.join(self.home, "run")
        os.mkdir(self.run_dir)
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        self.children = []
        self.host = self.start([demohost, "--port", "0"], stdout=subprocess.PIPE, text=True)
        self.host_port = int(self.host.stdout.readline().split()[-1])
        self.relay = Relay(self.host_port)

    def start(self, argv, **kwargs):
        child = subprocess.Popen(argv, env=self.env, **kwargs)
        self.children.append(child)
        return child

    def start_display(self):
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                   pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def make_prefix(self):
        # The prefix is made by the project's wine wrapper, here with the display driver.
        subprocess.run([self.wine_run, self.prefix, "cmd", "/c", "exit"], env=dict(self.env, PELORIN_WINE_GRAPHICS="x11"),
                       check=True, timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=WAIT,
                              stdout=subprocess.PIPE, text=True).stdout.split()

    def window(self, title):
        """The window whose title matches the pattern, given the focus."""
        ids = self.xdotool("search", "--sync", "--onlyvisible", "--name", title)
        self.xdotool("windowfocus", "--sync", ids[0])
        return ids[0]

    def title(self):
        return " ".join(self.xdotool("getwindowname", self.main))

    def size(self):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.main], env=self.env, check=True,
                             timeout=WAIT, stdout=subprocess.PIPE, text=True).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def screenshot(self, name):
        if self.shots:
            subprocess.run(["import", "-window", self.main, os.path.join(self.shots, name)], env=self.env,
                           check=True, timeout=WAIT)

    def program(self, *args):
        out = open(os.path.join(self.home, "pelorin.out"), "a")
        return self.start(["wine", self.exe, *args], cwd=self.run_dir, stdout=out, stderr=subprocess.STDOUT)

    def quit(self, program):
        """Alt+F4 ends the program with status 0."""
        self.keys("alt+F4")
        status = program.wait(timeout=WAIT)
        assert status == 0, "exit status %d" % status

    def keys(self, *names):
        self.xdotool("key", "--delay", "60", *names)

    def type(self, text):
        self.xdotool("type", "--delay", "60", text)

    def colours(self, window_id):
        """The colour histogram of the window, as counts by hexadecimal RGB."""
        shot = os.path.join(self.home, "pelorin.png")
        subprocess.run(["import", "-window", window_id, shot], env=self.env, check=True, timeout=WAIT)
        out = subprocess.run(["convert", shot, "-format", "%c", "histogram:info:-"], check=True, timeout=WAIT,
                             stdout=subprocess.PIPE, text=True).stdout
        counts = {}
        for line in out.splitlines():
            count, _, rest = line.strip().partition(":")
            hexpart = rest.split("#")[1][:6] if "#" in rest else ""
            counts[hexpart.lower()] = counts.get(hexpart.lower(), 0) + int(count)
        return counts

    def settings_path(self):
        """The settings file in the prefix's application-data folder."""
        users = os.path.join(self.prefix, "drive_c", "users")
        for user in os.listdir(users):
            roaming = os.path.join(users, user, "AppData", "Roaming")
            if os.path.isdir(roaming) and user != "Public":
                return os.path.join(roaming, "pelorin.ini")
        raise AssertionError("no application-data folder in the prefix")

    def settings(self):
        path = self.settings_path()
        if not os.path.exists(path):
            return b""
        with open(path, "rb") as f:
            return f.read()

    def connect_dialog(self, host, port):
        self.keys("alt+f")
        self.keys("c")
        self.window("pelorin - connect")
        self.keys("End", "shift+Home")  # the host field's text, selected
        self.type(host)
        self.keys("Tab")  # into the port field, whose text is selected
        self.type(str(port))
        self.keys("Return")
        self.main = self.window(MAIN_TITLE)

    def refused(self):
        """A port nobody listens at: the title and the grey screen say so."""
        port = free_port()
        program = self.program("127.0.0.1", str(port))
        self.main = self.window(MAIN_TITLE)
        wait_for("the refusal", lambda: self.title() == "pelorin - 127.0.0.1:%d (refused)" % port)
        wait_for("a grey screen", lambda: self.colours(self.main).get("7f7f7f", 0) > 10000)
        self.screenshot("windows-refused.png")
        self.quit(program)

    def zoom_and_full_screen(self):
        """Ctrl+= makes the window larger and saves the font size; F11 fills the screen and back."""
        before = self.size()
        self.keys("ctrl+equal")
        wait_for("a larger window", lambda: self.size()[1] > before[1])
        wait_for("the saved font size", lambda: b"[Options]\r\nFontSize=13\r\n" in self.settings())
        self.keys("F11")
        wait_for("full screen", lambda: self.size() == SCREEN)
        self.screenshot("windows-full-screen.png")
        self.keys("F11")
        wait_for("back from full screen", lambda: self.size() != SCREEN)

    def run(self):
        self.start_display()
        self.make_prefix()
        self.refused()
        program = self.program("127.0.0.1", str(self.relay.port))
        self.main = self.window(MAIN_TITLE)

        # Connected from the command line: the fixed replies to the host's offers, then the type.
        wait_for("the option replies", lambda: TTYPE_IS_DUMB in self.relay.sent(0))
        assert self.relay.sent(0).startswith(DO_ECHO_DO_SGA_WILL_TTYPE), self.relay.sent(0)
        self.type("ttype\r")
        wait_for("the typed line", lambda: self.relay.sent(0).endswith(b"ttype\r"))

        # Green on black once connected, and the title says so.
        wait_for("a connected screen", lambda: self.colours(self.main).get("000000", 0) > 10000)
        counts = self.colours(self.main)
        assert counts.get("00ff00", 0) > 100, counts
        assert counts.get("7f7f7f", 0) == 0, counts
        assert self.title() == "pelorin - 127.0.0.1:%d" % self.relay.port, self.title()
        self.screenshot("windows-connected.png")

        # File > Connect... saves the default connection; a second save replaces it.
        self.connect_dialog("127.0.0.1", self.relay.port)
        wait_for("the second connection", lambda: TTYPE_IS_DUMB in self.relay.sent(1))
        expected = b"[Connections]\r\nDefault=127.0.0.1|%d\r\n" % self.relay.port
        wait_for("the saved connection", lambda: self.settings() == expected)
        self.connect_dialog("localhost", self.relay.port)
        wait_for("the third connection", lambda: TTYPE_IS_DUMB in self.relay.sent(2))
        assert self.settings() == b"[Connections]\r\nDefault=localhost|%d\r\n" % self.relay.port, self.settings()
        prefix_files = os.listdir(os.path.dirname(self.settings_path()))
        assert not [f for f in prefix_files if f.endswith(".tmp")], prefix_files

        self.zoom_and_full_screen()
        self.quit(program)
        with open(os.path.join(self.run_dir, "pelorin.log"), "rb") as f:
            assert f.read() == b"", "the log is empty without -d"

    def close(self):
        self.relay.stop = True
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=WAIT, stderr=subprocess.DEVNULL)
        for child in reversed(self.children):
            if child.poll() is None:
                child.kill()
                child.wait(timeout=WAIT)


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__)
        return 2
    test = Test(*sys.argv[1:])
    try:
        test.run()
    except (AssertionError, subprocess.SubprocessError, OSError) as e:
        print("FAILED:", e)
        out = os.path.join(test.home, "pelorin.out")
        if os.path.exists(out):
            print(open(out).read())
        return 1
    finally:
        test.close()
    shutil.rmtree(test.home, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
