"""What the end-to-end tests of the two desktop programs share: a recording relay to the demo host, an
Xvfb display of their own with its keyboard, mouse and clipboard, and the checks of selecting, copying,
pasting and finding, of the scroll bar, of Send file and of the session log that both programs pass.
"""

import os
import re
import select
import shutil
import socket
import subprocess
import tempfile
import threading
import time

WAIT = 30  # seconds for anything to happen
SCREEN = (1280, 1024)
MAIN_TITLE = r"^pelorin( - .*:[0-9]+.*)?$"  # the main window's title in every state; not a box's

DO_ECHO_DO_SGA_WILL_TTYPE = bytes([255, 253, 1, 255, 253, 3, 255, 251, 24])
TTYPE_IS_DUMB = bytes([255, 250, 24, 0]) + b"dumb" + bytes([255, 240])
UNKNOWN_OPTION_OFFER = bytes([255, 253, 99])   # DO 99, an option nobody has defined
UNKNOWN_OPTION_REFUSED = bytes([255, 252, 99])  # WONT 99


class Relay:
    """Passes connections through to the demo host, one at a time, keeping what went each way. While it
    holds, it reads nothing from the program: a host that has stopped reading."""

    def __init__(self, target_port):
        self.target = target_port
        self.listener = socket.socket()
        # A small receive buffer, so that a host that stops reading soon stops the program's sends.
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.sessions = []  # bytes from the program, one entry per connection
        self.replies = []   # bytes from the host, likewise
        self.programs = []  # the program's end of each connection, and a lock for writing to it
        self.reading = threading.Event()
        self.reading.set()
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
                self.replies.append(b"")
                self.programs.append((client, threading.Lock()))
                index = len(self.sessions) - 1
            server = socket.create_connection(("127.0.0.1", self.target), timeout=WAIT)
            server.settimeout(None)
            threading.Thread(target=self.pass_on, args=(client, server, self.sessions, index), daemon=True).start()
            threading.Thread(target=self.pass_on, args=(server, client, self.replies, index), daemon=True).start()

    def pass_on(self, source, sink, record, index):
        from_program = record is self.sessions
        try:
            while True:
                if from_program and not self.readable(source):
                    continue
                data = source.recv(4096)
                if not data:
                    break
                with self.lock:
                    record[index] += data
                if from_program:
                    sink.sendall(data)
                else:
                    self.to_program(index, data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def readable(self, source):
        """Whether the program's bytes may be read now: never while the relay holds, and a hold that
        begins while it waits for them takes them too."""
        self.reading.wait()
        ready, _, _ = select.select([source], [], [], 0.1)
        return bool(ready) and self.reading.is_set()

    def to_program(self, index, data):
        program, lock = self.programs[index]
        with lock:
            program.sendall(data)

    def settle(self, index):
        """Waits until the program has taken in everything the host sent so far: it answers an offer of
        an option it does not know only when it reaches the offer in its input."""
        answers = self.sent(index).count(UNKNOWN_OPTION_REFUSED)
        self.to_program(index, UNKNOWN_OPTION_OFFER)
        wait_for("the program to catch up", lambda: self.sent(index).count(UNKNOWN_OPTION_REFUSED) > answers)

    def hold(self):
        self.reading.clear()

    def release(self):
        self.reading.set()

    def sent(self, index):
        with self.lock:
            return self.sessions[index] if index < len(self.sessions) else b""

    def received(self, index):
        with self.lock:
            return self.replies[index] if index < len(self.replies) else b""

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


def first_line(stream, what, seconds=WAIT):
    """The first line a child writes to stream (a pipe), or a failure that names what was awaited."""
    ready, _, _ = select.select([stream], [], [], seconds)
    if not ready:
        raise AssertionError("timed out waiting for " + what)
    return stream.readline()


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Desktop:
    """A private folder, an Xvfb display, the demo host behind a relay, and the programs started there;
    `main` is the program's main window once `window` has found it."""

    def __init__(self, demohost, shots=None):
        self.shots = shots
        self.home = tempfile.mkdtemp(prefix="program-e2e-", dir=os.getcwd())
        self.env = dict(os.environ)
        self.children = []
        self.main = None
        self.host = self.start([demohost, "--port", "0"], stdout=subprocess.PIPE, text=True)
        self.relay = Relay(int(first_line(self.host.stdout, "the demo host's port").split()[-1]))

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
            number = first_line(f, "the display's number").strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.env["DISPLAY"] = ":" + number

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=WAIT,
                              stdout=subprocess.PIPE, text=True).stdout.split()

    def window(self, title):
        """The window whose title matches the pattern, given the focus."""
        try:
            ids = self.xdotool("search", "--sync", "--onlyvisible", "--name", title)
            self.xdotool("windowfocus", "--sync", ids[0])
        except subprocess.TimeoutExpired:
            raise AssertionError("timed out waiting for the window %r" % title) from None
        return ids[0]

    def focus_main(self):
        """Back to the main window: with no window manager, a closed box leaves the focus nowhere."""
        self.main = self.window(MAIN_TITLE)

    def title(self):
        return " ".join(self.xdotool("getwindowname", self.main))

    def size(self):
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.main], env=self.env, check=True,
                             timeout=WAIT, stdout=subprocess.PIPE, text=True).stdout
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def keys(self, *names):
        self.xdotool("key", "--delay", "60", *names)

    def type(self, text):
        self.xdotool("type", "--delay", "60", text)

    def click(self, x, y, button=1, repeat=1):
        """Clicks at a point of the main window; repeated quickly, a double or triple click."""
        self.xdotool("mousemove", "--window", self.main, str(x), str(y), "click", "--repeat", str(repeat),
                     "--delay", "80", str(button))

    def drag(self, start, end):
        self.xdotool("mousemove", "--window", self.main, str(start[0]), str(start[1]), "mousedown", "1")
        self.xdotool("mousemove", "--window", self.main, str(end[0]), str(end[1]))
        self.xdotool("mousemove", "--window", self.main, str(end[0]), str(end[1] + 1), "mouseup", "1")

    def set_clipboard(self, text, selection="clipboard"):
        """xclip owns the selection until another client takes it, serving the text as UTF-8."""
        subprocess.run(["xclip", "-selection", selection, "-i"], input=text.encode(), env=self.env, check=True,
                       timeout=WAIT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def clipboard(self, selection="clipboard"):
        """The selection's text, or "" while nobody holds it."""
        out = subprocess.run(["xclip", "-selection", selection, "-o"], env=self.env, timeout=WAIT,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return out.stdout.decode(errors="replace") if out.returncode == 0 else ""

    def screenshot(self, name, window_id=None):
        """The main window, or the window given, into the screenshot folder when there is one."""
        if self.shots:
            subprocess.run(["import", "-window", window_id or self.main, os.path.join(self.shots, name)],
                           env=self.env, check=True, timeout=WAIT)

    def screenshot_over(self, name, window_id):
        """The window with what stands over it, such as its open list, a window of its own: the screen's
        image cut to the window."""
        if not self.shots:
            return
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window_id], env=self.env, check=True,
                             timeout=WAIT, stdout=subprocess.PIPE, text=True).stdout
        g = dict(line.split("=", 1) for line in out.split())
        x, y, w, h = int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])
        subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage",
                        os.path.join(self.shots, name)], env=self.env, check=True, timeout=WAIT)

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

    def connect_dialog(self, host, port):
        """File > Connect... answered with this host and port, each typed over what the field held."""
        self.keys("alt+f")
        self.keys("c")
        self.window("pelorin - connect")
        self.type(host)  # over the host field's text, which the dialog selects
        self.keys("Tab")  # into the port field, whose text is selected
        self.type(str(port))
        self.keys("Return")
        self.focus_main()

    def quit(self, program):
        """Alt+F4 ends the program with status 0."""
        self.focus_main()
        self.keys("alt+F4")
        status = program.wait(timeout=WAIT)
        assert status == 0, "exit status %d" % status

    def report(self):
        """After a failure: the ends of what went each way, and what the program printed."""
        for i in range(self.relay.count()):
            print("connection %d, last sent: %r" % (i, self.relay.sent(i)[-200:]))
            print("connection %d, last received: %r" % (i, self.relay.received(i)[-200:]))
        out = os.path.join(self.home, "pelorin.out")
        if os.path.exists(out):
            print(open(out).read())

    def close(self):
        self.relay.stop = True
        self.relay.release()
        for child in reversed(self.children):
            if child.poll() is None:
                child.kill()
                child.wait(timeout=WAIT)


def run_test(d, body):
    """Runs body, reports a failure with what went each way, and always ends the processes; the private
    folder is removed after a pass. Returns the exit status: 0 passed, 1 failed."""
    try:
        body()
    except (AssertionError, subprocess.SubprocessError, OSError) as e:
        print("FAILED:", e)
        d.report()
        return 1
    finally:
        d.close()
    shutil.rmtree(d.home, ignore_errors=True)
    print("passed")
    return 0


def shown_lines(text):
    return re.split(r"\r?\n", text)


def host_said(d, session, ending, since=0):
    """Waits for the host's output to end so, and for the program to have taken it all in."""
    wait_for("the host's %r" % ending[-20:], lambda: d.relay.received(session)[since:].endswith(ending))
    d.relay.settle(session)


def command(d, session, text):
    """A line typed to the host, and its whole answer."""
    since = len(d.relay.received(session))
    d.type(text)
    d.keys("Return")
    host_said(d, session, b"\r\n> ", since)


def check_editing(d, session, shot_name):
    """Select, copy, paste and find in the program connected as the relay's session `session`."""
    command(d, session, "many 30")  # a full screen of numbered lines
    width, height = d.size()
    middle = (width // 4, height // 2)
    numbered = re.compile(r"line ([0-9]+) of 30")

    # A drag from beyond the end of one line's text to the same column some rows lower: the first row
    # gives nothing, the rows after it whole lines, in order.
    right = width * 7 // 8
    d.drag((right, height // 2), (right, height // 2 + 48))
    d.keys("ctrl+shift+c")
    wait_for("a copied drag", lambda: len(shown_lines(d.clipboard())) >= 2)
    rows = shown_lines(d.clipboard())
    assert rows[0] == "" and all(numbered.fullmatch(r) for r in rows[1:]), rows
    first = int(numbered.fullmatch(rows[1]).group(1))
    assert rows[1:] == ["line %d of 30" % n for n in range(first, first + len(rows) - 1)], rows

    # A triple click copies the whole line; the middle button pastes it to the host (on X11 from the
    # primary selection, on Windows from the clipboard).
    d.click(*middle, repeat=3)
    d.keys("ctrl+shift+c")
    wait_for("a copied line", lambda: numbered.fullmatch(d.clipboard()) is not None)
    line = d.clipboard()
    mark = len(d.relay.sent(session))
    d.click(*middle, button=2)
    wait_for("the pasted line", lambda: d.relay.sent(session)[mark:] == line.encode())
    since = len(d.relay.received(session))
    d.keys("Return")
    host_said(d, session, b"\r\n> ", since)

    # A paste of many lines to a host that has stopped reading: asked first, then sent whole and in
    # order, the key typed meanwhile after it. The host keeps them as lines 1 to 900 of its work file.
    count = 20000
    rows = ["%d pasted row %d" % ((n - 1) % 900 + 1, n) for n in range(1, count + 1)]
    d.set_clipboard("".join(row + "\n" for row in rows))
    mark = len(d.relay.sent(session))
    d.relay.hold()
    d.keys("ctrl+shift+v")
    d.window("^pelorin - paste$")
    d.keys("Return")
    d.focus_main()
    d.type("x")
    # The first line waits for an answer the held relay cannot give; after PasteWait (1.5 s) of silence
    # the rest goes unpaced, into the program's queue: the title stops telling of the sending.
    wait_for("the paste's progress", lambda: "sending" in d.title())
    wait_for("the rest unpaced", lambda: "sending" not in d.title())
    expected = "".join(row + "\r" for row in rows).encode() + b"x"
    assert len(d.relay.sent(session)) - mark < len(expected), "the relay read everything while it held"
    d.relay.release()
    wait_for("the whole paste", lambda: len(d.relay.sent(session)) - mark >= len(expected))
    assert d.relay.sent(session)[mark:] == expected, "the paste arrived changed"
    host_said(d, session, (rows[-1] + "\r\n> x").encode())
    d.keys("BackSpace")
    host_said(d, session, b"x\b \b")

    # Find: the field takes the cursor to a line typed before the host's last lines; Escape closes it;
    # Enter sends the line again, from where the typing began on it.
    command(d, session, "77 find me")
    command(d, session, "many 5")
    d.keys("ctrl+shift+f")
    d.type("find me")
    time.sleep(0.5)
    d.screenshot(shot_name)
    d.keys("Escape")
    mark = len(d.relay.sent(session))
    d.keys("Return")
    wait_for("the found line sent again", lambda: d.relay.sent(session)[mark:] == b"77 find me\r")


IAC, SB, SE = 255, 250, 240


def check_pacing(d, session):
    """A 50-line paste to a host that works 300 ms after each line and throws away what arrives
    meanwhile arrives whole and in order; then Up and Shift+Up twice select three of its lines, and
    Ctrl+Shift+Enter sends them again, oldest first, paced as well."""
    command(d, session, "busy 300")
    rows = ["%d paced row %d" % (2000 + n, n) for n in range(1, 51)]
    d.set_clipboard("".join(row + "\n" for row in rows))
    mark = len(d.relay.sent(session))
    since = len(d.relay.received(session))
    d.keys("ctrl+shift+v")
    d.window("^pelorin - paste$")
    d.keys("Return")
    d.focus_main()
    expected = "".join(row + "\r" for row in rows).encode()
    wait_for("the paced paste", lambda: len(d.relay.sent(session)) - mark >= len(expected), 60)
    assert d.relay.sent(session)[mark:] == expected, "the paste arrived changed"
    host_said(d, session, (rows[-1] + "\r\n> ").encode(), since)
    echoes = d.relay.received(session)[since:]
    assert all(echoes.count((row + "\r\n").encode()) == 1 for row in rows), "the host lost lines"
    at = [echoes.index((row + "\r\n").encode()) for row in rows]
    assert at == sorted(at), "the host took the lines out of order"

    mark = len(d.relay.sent(session))
    since = len(d.relay.received(session))
    d.keys("Up", "shift+Up", "shift+Up", "ctrl+shift+Return")
    again = "".join(row + "\r" for row in rows[-3:]).encode()
    wait_for("the three lines again", lambda: len(d.relay.sent(session)) - mark >= len(again))
    assert d.relay.sent(session)[mark:] == again, d.relay.sent(session)[mark:]
    host_said(d, session, (rows[-1] + "\r\n> ").encode(), since)
    command(d, session, "busy 0")


def check_send_file(d, session, path, typed_path, shot_prefix):
    """File > Send file... (Alt+F, F) sends a file named in the open dialog after its question, to a host
    that works 300 ms after each line: every line arrives once, in order, each line end (CR LF, LF or CR)
    one Enter and the last line, which has none, given its own; the status row and the title tell the
    progress meanwhile. Screenshots of the question and of the window while the lines go."""
    rows = ["%d file row %d" % (3000 + n, n) for n in range(1, 13)]
    ends = ["\r\n", "\n", "\r"]
    with open(path, "wb") as f:
        f.write("".join(row + ends[n % 3] for n, row in enumerate(rows[:-1])).encode() + rows[-1].encode())
    command(d, session, "busy 300")
    mark = len(d.relay.sent(session))
    d.keys("alt+f", "f")
    dialog = d.window("^pelorin - send file$")
    d.type(typed_path)
    d.keys("Return")
    # The question has the dialog's caption: it is the next window of that name.
    def others():
        return [w for w in shown_windows(d, "^pelorin - send file$") if w != dialog]
    wait_for("the question", others)
    question = others()[0]
    d.xdotool("windowfocus", "--sync", question)
    d.screenshot(shot_prefix + "-question.png", question)
    d.keys("Return")
    d.focus_main()
    wait_for("the third line", lambda: d.relay.sent(session)[mark:].count(b"\r") >= 3)
    assert " - sending " in d.title(), d.title()
    d.screenshot(shot_prefix + ".png")
    expected = "".join(row + "\r" for row in rows).encode()
    wait_for("the file's lines", lambda: len(d.relay.sent(session)) - mark >= len(expected), 60)
    assert d.relay.sent(session)[mark:] == expected, d.relay.sent(session)[mark:]
    wait_for("the end of the sending", lambda: " - sending " not in d.title())
    host_said(d, session, (rows[-1] + "\r\n> ").encode())
    command(d, session, "busy 0")


def telnet_data(stream):
    """The data bytes of a host's telnet stream as the program's filter leaves them: every command taken
    out, option negotiation, subnegotiation (up to its SE) and a doubled IAC included."""
    data = bytearray()
    i = 0
    while i < len(stream):
        b = stream[i]
        if b != IAC:
            data.append(b)
            i += 1
        elif i + 1 < len(stream) and stream[i + 1] == SB:
            end = stream.find(bytes([SE]), i + 4)  # after the option and the qualifier
            i = len(stream) if end < 0 else end + 1
        else:
            i += 3 if i + 1 < len(stream) and 251 <= stream[i + 1] <= 254 else 2
    return bytes(data)


def check_log(path, host, port, data):
    """The session log at path: its header line, then exactly these data bytes."""
    with open(path, "rb") as f:
        text = f.read()
    header = re.match(rb"pelorin session log \d{4}-\d\d-\d\d \d\d:\d\d:\d\d %s port %d\r\n"
                      % (re.escape(host.encode()), port), text)
    assert header, text[:100]
    assert text[header.end():] == data, "the log differs from the host's output (%d bytes, %d expected)" % (
        len(text) - header.end(), len(data))


def check_menu_log(d, session, host, path, typed_path):
    """File > Log to file... (Alt+F, L) logs the connection from then on, its file named in the dialog;
    File > Stop logging (Alt+F, T) ends it. Returns how much the host had sent before the log began."""
    d.relay.settle(session)
    mark = len(d.relay.received(session))
    d.keys("alt+f", "l")
    d.window("^pelorin - log to file$")
    d.type(typed_path)
    d.keys("Return")
    d.focus_main()
    command(d, session, "many 3")
    end = len(d.relay.received(session))
    d.keys("alt+f", "t")
    command(d, session, "many 2")  # typed after Stop logging, so its answer comes after it too
    check_log(path, host, d.relay.port, telnet_data(d.relay.received(session)[mark:end]))
    return mark


def shown_windows(d, title):
    """The windows with this title shown now, without waiting for one."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title], env=d.env, timeout=WAIT,
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return found.stdout.split() if found.returncode == 0 else []


def visible(d, title):
    """Whether a window with this title is shown now, without waiting for one."""
    return shown_windows(d, title) != []


def check_after_the_host_closed(d, session):
    """The host ends the session: a paste of two lines, a typed key and Enter find no connection to send
    to. None of them asks a question or tells of sending."""
    d.type("logout")
    d.keys("Return")
    wait_for("the host's close", lambda: d.title().endswith("(closed)"))
    d.set_clipboard("HELP\nLIST\n")
    d.keys("ctrl+shift+v")
    d.type("x")
    d.keys("Return")
    time.sleep(1.5)  # a box would have come by now
    assert not visible(d, "^pelorin - paste$"), "a paste into a closed session asked to be sent"
    assert d.title().endswith("(closed)") and "sending" not in d.title(), d.title()
    assert d.relay.sent(session).endswith(b"logout\r"), d.relay.sent(session)[-40:]


def connection_lines(text, line_end):
    """The lines of the settings file's [Connections] section, sorted; None unless the file ends with a
    line end."""
    if not text.endswith(line_end):
        return None
    lines, inside = [], False
    for line in text.split(line_end)[:-1]:
        if line.startswith(b"["):
            inside = line == b"[Connections]"
        elif inside:
            lines.append(line)
    return sorted(lines)


def check_connect_dialog(d, session, settings, line_end):
    """File > Connect... twice, as connections `session` and the one after it, after the command line's
    to 127.0.0.1: each saves the default connection (`settings` reads the file), the second replacing
    the first, host and all, and each connection made is the most recent one."""
    port = d.relay.port
    for i, host in enumerate(("127.0.0.1", "localhost")):
        d.connect_dialog(host, port)
        wait_for("connection %d" % (session + i), lambda: TTYPE_IS_DUMB in d.relay.sent(session + i))
        expected = [b"Default=%s|%d" % (host.encode(), port), b"Recent1=%s|%d|0" % (host.encode(), port)]
        if host != "127.0.0.1":
            expected.append(b"Recent2=127.0.0.1|%d|0" % port)
        wait_for("the saved connection to %s" % host,
                 lambda: settings().startswith(b"[Connections]") and connection_lines(settings(), line_end) == sorted(expected))


def check_options_dialog(d, settings, line_end, shot_name):
    """Edit > Options... by the keyboard alone: Alt+W reaches the paste wait, whose text is selected; 0 is
    refused in a box and the dialog stays open; 2000 is taken and saved as the only key written."""
    before = settings()
    d.focus_main()  # the connect dialog before may have left the focus nowhere
    d.keys("alt+e")
    d.keys("o")
    dialog = d.window("pelorin - options")
    d.screenshot(shot_name, dialog)
    d.keys("alt+w")
    d.type("0")
    d.keys("Return")
    time.sleep(1)  # the box; Return closes it, and the dialog is still there
    d.keys("Return")
    time.sleep(1)
    d.window("pelorin - options")
    d.keys("alt+w")
    d.type("2000")
    d.keys("Return")
    saved = b"PasteWait=2000" + line_end
    header = b"[Options]" + line_end
    # Only the one line is written: into the [Options] the file has, or a new one at its end.
    wait_for("the saved paste wait", lambda: settings().replace(saved, b"", 1) in (before, before + header)
             and saved in settings())
    d.focus_main()


def column_colours(d, x):
    """The colour of each pixel of the main window's column x, top to bottom, as hexadecimal RGB."""
    shot = os.path.join(d.home, "column.png")
    subprocess.run(["import", "-window", d.main, shot], env=d.env, check=True, timeout=WAIT)
    out = subprocess.run(["convert", shot, "-crop", "1x100000+%d+0" % x, "+repage", "txt:-"], check=True,
                         timeout=WAIT, stdout=subprocess.PIPE, text=True).stdout
    colours = []
    for line in out.splitlines()[1:]:
        colours.append(line.split("#")[1][:6].lower() if "#" in line else "")
    return colours


def thumb_span(colours):
    """The rows of the scroll bar's thumb in a column through the bar: the longest run of one colour that
    is not the track's (the column's commonest), nor the screen's black, nor at the window's top (the
    title or the menu bar)."""
    counts = {}
    for c in colours:
        counts[c] = counts.get(c, 0) + 1
    track = max((c for c in counts if c != "000000"), key=lambda c: counts[c])
    best, start = (0, 0), 0
    for y in range(1, len(colours) + 1):
        if y < len(colours) and colours[y] == colours[start]:
            continue
        if start > 0 and colours[start] not in (track, "000000") and y - start > best[1] - best[0]:
            best = (start, y)
        start = y
    return best


def check_scroll_bar(d, session, bar_x, shot_name):
    """The scroll bar at the screen's right (its middle bar_x pixels left of the window's right edge),
    over the stored lines: a click on its track above the thumb pages up as Page Up does; its thumb
    dragged to the middle of the track shows lines from the middle of the history, and the cursor, which
    keeps its row, is on the line stored there: Enter sends it again."""
    command(d, session, "many 300")
    width, height = d.size()
    x = width - bar_x
    top, bottom = thumb_span(column_colours(d, x))
    assert bottom - top >= 4 and bottom > height * 3 // 4, "no thumb at the bar's bottom: %r" % ((top, bottom),)

    # The track above the thumb: a page up, the thumb higher; Ctrl+End takes it back.
    d.click(x, top - 20)
    wait_for("the thumb a page higher", lambda: thumb_span(column_colours(d, x))[0] < top)
    d.keys("ctrl+End")
    wait_for("the thumb back at the bottom", lambda: thumb_span(column_colours(d, x)) == (top, bottom))

    # The thumb dragged to the middle: the cursor stays on the bottom row, on a line of the middle.
    at = (top + bottom) // 2
    d.xdotool("mousemove", "--window", d.main, str(x), str(at), "mousedown", "1")
    for y in range(at, height // 2, -30):
        d.xdotool("mousemove", "--window", d.main, str(x), str(y))
    d.xdotool("mousemove", "--window", d.main, str(x), str(height // 2), "mouseup", "1")
    wait_for("the thumb in the middle", lambda: thumb_span(column_colours(d, x))[0] < height * 2 // 3)
    d.screenshot(shot_name)
    mark = len(d.relay.sent(session))
    since = len(d.relay.received(session))
    d.keys("Return")
    wait_for("a line sent again", lambda: d.relay.sent(session)[mark:].endswith(b"\r"))
    sent = d.relay.sent(session)[mark:].decode(errors="replace")
    found = re.fullmatch(r"line ([0-9]+) of 300\r", sent)
    assert found and 50 < int(found.group(1)) < 250, "the line under the cursor after the drag: %r" % sent
    host_said(d, session, b"\r\n> ", since)


def check_recent_and_reconnect(d, session, settings, line_end, shot_name):
    """After the host ended the session to localhost: Ctrl+Shift+R, File > Reconnect, connects to it
    again, as connection `session`. File > Connect... lists the recent connections, the default first;
    the second, chosen from the open list with the keys, fills the fields, and Enter connects to it as
    the connection after that. A screenshot shows the dialog with its list open."""
    port = d.relay.port
    d.keys("ctrl+shift+r")
    wait_for("connection %d" % session, lambda: TTYPE_IS_DUMB in d.relay.sent(session))
    wait_for("the reconnect's title", lambda: d.title() == "pelorin - localhost:%d" % port)
    d.keys("alt+f")
    d.keys("c")
    dialog = d.window("pelorin - connect")
    d.keys("alt+Down")  # the list opens on the default, localhost
    d.keys("Down")      # 127.0.0.1, the connection before it
    time.sleep(1)
    d.screenshot_over(shot_name, dialog)
    d.keys("Return")    # chosen: the list closes, the fields filled
    d.keys("Return")    # OK
    d.focus_main()
    wait_for("connection %d" % (session + 1), lambda: TTYPE_IS_DUMB in d.relay.sent(session + 1))
    wait_for("the chosen connection's title", lambda: d.title() == "pelorin - 127.0.0.1:%d" % port)
    expected = sorted([b"Default=127.0.0.1|%d" % port, b"Recent1=127.0.0.1|%d|0" % port,
                       b"Recent2=localhost|%d|0" % port])
    wait_for("the recent connections saved", lambda: connection_lines(settings(), line_end) == expected)
