#!/usr/bin/env python3
# A host that sends option requests and never reads the replies: the pelorin program's memory while it
# is flooded, and when it closes the connection. Usage: bench/reply_flood.py PROGRAM [seconds]
# (the Linux program, started offscreen with a settings folder of its own).
import os, socket, subprocess, sys, tempfile, time

program = sys.argv[1]
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20.0

def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0

listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
listener.bind(("127.0.0.1", 0))
listener.listen(1)
port = listener.getsockname()[1]
home = tempfile.mkdtemp(prefix="pelorin-flood-")
env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=home, HOME=home)
proc = subprocess.Popen([program, "127.0.0.1", str(port)], env=env, cwd=home,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
conn, _ = listener.accept()
conn.setblocking(False)
block = b"\xff\xfb\x00" * 682  # WILL BINARY: nine bytes of replies each
start = time.time()
at_connect = rss_kib(proc.pid)
peak, sent, closed_after = at_connect, 0, None
last_sample = 0.0
while time.time() - start < seconds:
    try:
        sent += conn.send(block)
    except BlockingIOError:
        time.sleep(0.01)
    except (BrokenPipeError, ConnectionResetError):
        closed_after = time.time() - start
        break
    if time.time() - last_sample > 0.2:
        peak = max(peak, rss_kib(proc.pid))
        last_sample = time.time()
    try:
        if conn.recv(1, socket.MSG_PEEK) == b"":
            closed_after = time.time() - start
            break
    except BlockingIOError:
        pass
    except ConnectionResetError:
        closed_after = time.time() - start
        break
peak = max(peak, rss_kib(proc.pid))
proc.terminate()
proc.wait()
print(f"requests sent: {sent // 3} ({sent / 1024:.0f} KiB)")
print(f"memory at connect: {at_connect / 1024:.1f} MiB, highest while flooded: {peak / 1024:.1f} MiB")
print("closed by pelorin after %.1f s" % closed_after if closed_after is not None else "not closed")
