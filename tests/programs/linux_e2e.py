#!/usr/bin/env python3
"""The Linux program for real, under the xcb platform on an Xvfb display of its own, against the demo
host, with a recording relay between them: select, copy, paste (the clipboard and the primary selection),
the scroll bar, find, Send file, the session log from the command line and from the File menu, the
connect dialog saving the default connection and the recent ones, a paste after the host closed the
session, Reconnect, and a connection chosen from the connect dialog's list.

Usage: linux_e2e.py PELORIN DEMOHOST [SCREENSHOT_FOLDER]

The program runs in a private folder of the current folder, with a home and a configuration folder of
its own there. Every wait is bounded. Screenshots of the window with its find field open, of Send
file's question and its sending, and of the connect dialog with its list open go to the screenshot
folder when one is given.
"""

import os
import subprocess
import sys

import desktop


def run(d, program_path):
    d.start_display()
    for name in ("home", "config", "runtime", "run"):
        os.mkdir(os.path.join(d.home, name), 0o700)
    d.env.update(HOME=os.path.join(d.home, "home"), XDG_CONFIG_HOME=os.path.join(d.home, "config"),
                 XDG_RUNTIME_DIR=os.path.join(d.home, "runtime"), QT_QPA_PLATFORM="xcb")
    out = open(os.path.join(d.home, "pelorin.out"), "a")
    run_dir = os.path.join(d.home, "run")
    program = d.start([program_path, "127.0.0.1", str(d.relay.port), "-l:first.log"], cwd=run_dir,
                      stdout=out, stderr=subprocess.STDOUT)
    d.focus_main()
    desktop.wait_for("the option replies", lambda: desktop.TTYPE_IS_DUMB in d.relay.sent(0))
    desktop.check_scroll_bar(d, 0, 8, "qt-scroll-bar.png")  # the bar is a QScrollBar at the window's right edge
    desktop.check_editing(d, 0, "qt-find.png")
    desktop.check_pacing(d, 0)
    sent = os.path.join(run_dir, "notes.txt")
    desktop.check_send_file(d, 0, sent, sent, "qt-send-file")
    # The command line's log held everything the host sent until the File menu's log took over.
    second = os.path.join(run_dir, "second.log")
    mark = desktop.check_menu_log(d, 0, "127.0.0.1", second, second)
    first = os.path.join(run_dir, "first.log")
    desktop.check_log(first, "127.0.0.1", d.relay.port, desktop.telnet_data(d.relay.received(0)[:mark]))
    settings = os.path.join(d.home, "config", "pelorin.ini")
    read_settings = lambda: open(settings, "rb").read() if os.path.exists(settings) else b""
    desktop.check_connect_dialog(d, 1, read_settings, b"\n")
    desktop.check_options_dialog(d, read_settings, b"\n", "qt-options.png")
    desktop.check_after_the_host_closed(d, 2)
    desktop.check_recent_and_reconnect(d, 3, read_settings, b"\n", "qt-recent.png")
    d.quit(program)


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    d = desktop.Desktop(sys.argv[2], sys.argv[3] if len(sys.argv) == 4 else None)
    return desktop.run_test(d, lambda: run(d, sys.argv[1]))


if __name__ == "__main__":
    sys.exit(main())
