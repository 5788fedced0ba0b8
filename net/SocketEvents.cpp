// Socket readiness to notifications: connect completion, data arrival, room to send and close of the
// host socket.
//
// The platform reports level-triggered readiness; the connection turns it into SN_CONNECT, SN_READ,
// SN_WRITE and SN_CLOSE for OnSocketEvent, in the order they happen; the outcome of a connect attempt
// goes to OnConnectEvent. Only the socket the session holds and the attempts get notifications. The
// session's link reads its socket in large pieces, so its socket may be empty while bytes still wait
// in the link: the platform asks BytesWaitInLink and reads on while they do.
#include "net/SocketEvents.h"

#include <algorithm>
#include <vector>

#include "net/Connection.h"
#include "net/Sockets.h"

namespace {

// Kept for the whole run, never destroyed: a connection may go at the program's exit after the
// statics of this file.
std::vector<Connection*>& Joined() {
    static std::vector<Connection*>* const joined = new std::vector<Connection*>;
    return *joined;
}

Connection* Reached() { return Joined().empty() ? nullptr : Joined().back(); }

}  // namespace

void JoinReadiness(Connection& connection) { Joined().push_back(&connection); }

void LeaveReadiness(Connection& connection) {
    std::vector<Connection*>& joined = Joined();
    joined.erase(std::remove(joined.begin(), joined.end(), &connection), joined.end());
}

void SocketReady(int fd, int ready) {
    if (Connection* c = Reached())
        c->SocketReady(fd, ready);
    else
        plat::UnwatchSocket(fd);
}

bool BytesWaitInLink(int fd) {
    const Connection* c = Reached();
    return c && c->BytesWaitInLink(fd);
}

// Writability while connecting: the connect has finished, with success or an error. A failed one is
// forgotten before it is told, as its socket may be closed and its number given to the next attempt.
void Connection::ConnectFinished(int fd) {
    const int err = PendingSocketError(fd);
    if (err == 0)
        watches.Connected(fd);
    else
        watches.Forget(fd);
    if (attempts.Holds(fd))
        OnConnectEvent(fd, err);
    else
        OnSocketEvent(SN_CONNECT, err);
}

// Readability once connected: data (read by OnSocketEvent), the host's close, or a failure. Bytes the
// link has read ahead count as data, so that the close comes only after them.
void Connection::ReadReady(int fd) {
    const int n = BytesWaitInLink(fd) ? 1 : PeekSocket(fd);
    if (n > 0) {
        OnSocketEvent(SN_READ, 0);
        return;
    }
    const int err = n == 0 ? 0 : SocketError();
    if (n < 0 && WouldBlock(err)) return;
    OnSocketEvent(SN_CLOSE, err);
    watches.Forget(fd);
}

bool Connection::BytesWaitInLink(int fd) const {
    return watches.Watched(fd) && !watches.Connecting(fd) && fd == telnet.Socket() && !telnet.ReadsHeld() &&
           !inErrorBox && telnet.Buffered();
}

// After the internal-error box every notification is dropped for good; the socket is no longer
// watched then, so that unread data cannot keep the level-triggered watch firing.
void Connection::SocketReady(int fd, int ready) {
    const bool ours = fd == telnet.Socket() || attempts.Holds(fd);
    if (!ours || !watches.Watched(fd) || inErrorBox) {
        watches.Forget(fd);
        return;
    }
    if (watches.Connecting(fd)) {
        if (ready & plat::WATCH_WRITE) ConnectFinished(fd);
        return;
    }
    if (ready & plat::WATCH_WRITE) OnSocketEvent(SN_WRITE, 0);
    // The write may have ended the connection.
    if ((ready & plat::WATCH_READ) && watches.Watched(fd)) ReadReady(fd);
}
