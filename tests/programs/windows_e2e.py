#!/usr/bin/env python3
"""pelorin.exe for real, under wine on its own display, against the demo host running natively.

Usage: windows_e2e.py PELORIN_EXE DEMOHOST WINE_RUN [SCREENSHOT_FOLDER]

The program runs in a wine prefix of its own (its own application-data folder) made in a private
folder of the current folder, on an Xvfb display of its own, with a recording relay between it and the
demo host, so that what it sends is seen byte for byte. Every wait is bounded. Screenshots of the
refused, connected, scroll bar, find and full-screen windows, of Send file's question and its sending
and of the connect dialog with its list open go to the screenshot folder when one is given. The
session log is started on the command line and from the File menu, and its files are read back.
"""

import os
import subprocess
import sys

import desktop
from desktop import MAIN_TITLE, SCREEN, TTYPE_IS_DUMB, DO_ECHO_DO_SGA_WILL_TTYPE, wait_for


class Test(desktop.Desktop):
    def __init__(self, exe, demohost, wine_run, shots=None):
        super().__init__(demohost, shots)
        self.exe = exe
        self.wine_run = wine_run
        self.prefix = os.path.join(self.home, "prefix")
        self.run_dir = os.path.join(self.home, "run")
        os.mkdir(self.run_dir)
        self.env.update(WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")

    def make_prefix(self):
        # The prefix is made by the project's wine wrapper, here with the display driver.
        subprocess.run([self.wine_run, self.prefix, "cmd", "/c", "exit"], env=dict(self.env, PELORIN_WINE_GRAPHICS="x11"),
                       check=True, timeout=120, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def program(self, *args):
        out = open(os.path.join(self.home, "pelorin.out"), "a")
        return self.start(["wine", self.exe, *args], cwd=self.run_dir, stdout=out, stderr=subprocess.STDOUT)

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

    def refused(self):
        """A port nobody listens at: the title and the grey screen say so."""
        port = desktop.free_port()
        program = self.program("127.0.0.1", str(port))
        self.focus_main()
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
        program = self.program("127.0.0.1", str(self.relay.port), "-l:first.log")
        self.focus_main()

        # Connected from the command line, with a session log: the fixed replies to the host's offers,
        # then the type.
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

        desktop.check_scroll_bar(self, 0, 8, "windows-scroll-bar.png")  # the window's own, at its right edge
        desktop.check_editing(self, 0, "windows-find.png")
        desktop.check_pacing(self, 0)
        sent = os.path.join(self.run_dir, "notes.txt")
        desktop.check_send_file(self, 0, sent, "Z:" + sent.replace("/", "\\"), "windows-send-file")
        self.relay.settle(0)

        # File > Connect... saves the default connection; a second save replaces it. The command line's
        # session log held the first connection, all of it, and ended with it.
        desktop.check_connect_dialog(self, 1, self.settings, b"\r\n")
        prefix_files = os.listdir(os.path.dirname(self.settings_path()))
        assert not [f for f in prefix_files if f.endswith(".tmp")], prefix_files
        first = os.path.join(self.run_dir, "first.log")
        desktop.check_log(first, "127.0.0.1", self.relay.port, desktop.telnet_data(self.relay.received(0)))

        # A log of the third connection from the File menu, its file named by its full path.
        second = os.path.join(self.run_dir, "second.log")
        desktop.check_menu_log(self, 2, "localhost", second, "Z:" + second.replace("/", "\\"))

        self.zoom_and_full_screen()
        desktop.check_options_dialog(self, self.settings, b"\r\n", "windows-options.png")
        desktop.check_after_the_host_closed(self, 2)
        desktop.check_recent_and_reconnect(self, 3, self.settings, b"\r\n", "windows-recent.png")
        self.quit(program)
        with open(os.path.join(self.run_dir, "pelorin.log"), "rb") as f:
            assert f.read() == b"", "the log is empty without -d"

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=desktop.WAIT, stderr=subprocess.DEVNULL)
        super().close()


def main():
    if len(sys.argv) not in (4, 5):
        print(__doc__)
        return 2
    test = Test(*sys.argv[1:])
    return desktop.run_test(test, test.run)


if __name__ == "__main__":
    sys.exit(main())
