// Socket readiness to notifications: connect completion, data arrival, room to send and close of the
// host socket.
//
// The platform reports level-triggered readiness; this turns it into SN_CONNECT, SN_READ, SN_WRITE and
// SN_CLOSE for OnSocketEvent, in the order they happen; the outcome of a connect attempt goes to
// OnConnectEvent. Only the socket the session holds and the attempts get notifications. The session's
// link reads its socket in large pieces, so its socket may be empty while bytes still wait in the
// link: the platform asks BytesWaitInLink and reads on while they do.
#include "net/SocketEvents.h"

#include <map>

#include "net/Sockets.h"
#include "shell/PelorinApp.h"

namespace {

struct Watch {
    bool connected = false;  // false while the connect is under way
    bool writes = false;     // bytes are waiting to be sent
    bool reads = true;       // the host's bytes are read as they come
};

std::map<int, Watch> watches;  // descriptors with a connect started, by fd

// While connecting, writability is the connect's outcome; then readability unless reads are held, and
// writability while bytes wait.
int WatchFor(const Watch& w) {
    if (!w.connected) return plat::WATCH_WRITE;
    return (w.reads ? plat::WATCH_READ : 0) | (w.writes ? plat::WATCH_WRITE : 0);
}

void Rewatch(int fd, const Watch& w) {
    if (w.connected) plat::WatchSocket(pApp->hwnd, fd, WatchFor(w));
}

// Writability while connecting: the connect has finished, with success or an error. A failed one is
// forgotten before it is told, as its socket may be closed and its number given to the next attempt.
void ConnectFinished(int fd, Watch& w) {
    const int err = PendingSocketError(fd);
    if (err == 0) {
        w.connected = true;
        Rewatch(fd, w);
    } else {
        ForgetSocket(fd);
    }
    if (pApp->attempts.Holds(fd))
        pApp->OnConnectEvent(fd, err);
    else
        pApp->OnSocketEvent(SN_CONNECT, err);
}

// Readability once connected: data (read by OnSocketEvent), the host's close, or a failure. Bytes the
// link has read ahead count as data, so that the close comes only after them.
void ReadReady(int fd) {
    const int n = BytesWaitInLink(fd) ? 1 : PeekSocket(fd);
    if (n > 0) {
        pApp->OnSocketEvent(SN_READ, 0);
        return;
    }
    const int err = n == 0 ? 0 : SocketError();
    if (n < 0 && WouldBlock(err)) return;
    pApp->OnSocketEvent(SN_CLOSE, err);
    ForgetSocket(fd);
}

}  // namespace

int WatchConnect(int fd) {
    watches[fd] = Watch{};
    if (plat::WatchSocket(pApp->hwnd, fd, plat::WATCH_WRITE)) return 1;
    watches.erase(fd);
    return 0;
}

void WatchWrites(int fd, bool on) {
    const auto it = watches.find(fd);
    if (it == watches.end() || it->second.writes == on) return;
    it->second.writes = on;
    Rewatch(fd, it->second);
}

void WatchReads(int fd, bool on) {
    const auto it = watches.find(fd);
    if (it == watches.end() || it->second.reads == on) return;
    it->second.reads = on;
    Rewatch(fd, it->second);
}

void ForgetSocket(int fd) {
    watches.erase(fd);
    plat::UnwatchSocket(fd);
}

bool BytesWaitInLink(int fd) {
    const auto it = watches.find(fd);
    return it != watches.end() && it->second.connected && fd == pApp->telnet.Socket() && !pApp->telnet.ReadsHeld() &&
           !pApp->inErrorBox && pApp->telnet.Buffered();
}

// After the internal-error box every notification is dropped for good; the socket is no longer
// watched then, so that unread data cannot keep the level-triggered watch firing.
void SocketReady(int fd, int ready) {
    const auto it = watches.find(fd);
    const bool ours = fd == pApp->telnet.Socket() || pApp->attempts.Holds(fd);
    if (!ours || it == watches.end() || pApp->inErrorBox) {
        ForgetSocket(fd);
        return;
    }
    if (!it->second.connected) {
        if (ready & plat::WATCH_WRITE) ConnectFinished(fd, it->second);
        return;
    }
    if (ready & plat::WATCH_WRITE) pApp->OnSocketEvent(SN_WRITE, 0);
    // The write may have ended the connection.
    if ((ready & plat::WATCH_READ) && watches.count(fd)) ReadReady(fd);
}
