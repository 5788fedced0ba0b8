// Socket readiness to notifications: connect completion, data arrival and close of the host socket.
//
// The platform reports level-triggered readiness; this turns it into SN_CONNECT, SN_READ and SN_CLOSE
// for OnSocketEvent, in the order they happen. Only the socket the session holds gets notifications.
#include "net/SocketEvents.h"

#include <map>

#include "net/Sockets.h"
#include "shell/PelorinApp.h"

namespace {

enum class Phase { Connecting, Connected };

std::map<int, Phase> phases;  // descriptors with a connect started, by fd

// Writability while connecting: the connect has finished, with success or an error.
void ConnectFinished(int fd) {
    const int err = PendingSocketError(fd);
    theApp.OnSocketEvent(SN_CONNECT, err);
    if (err != 0) {
        ForgetSocket(fd);
        return;
    }
    phases[fd] = Phase::Connected;
    plat::WatchSocket(theApp.hwnd, fd, false);
}

// Readability once connected: data (read by OnSocketEvent), the host's close, or a failure.
void ReadReady(int fd) {
    const int n = PeekSocket(fd);
    if (n > 0) {
        theApp.OnSocketEvent(SN_READ, 0);
        return;
    }
    const int err = n == 0 ? 0 : SocketError();
    if (n < 0 && WouldBlock(err)) return;
    theApp.OnSocketEvent(SN_CLOSE, err);
    ForgetSocket(fd);
}

}  // namespace

int WatchConnect(int fd) {
    phases[fd] = Phase::Connecting;
    if (plat::WatchSocket(theApp.hwnd, fd, true)) return 1;
    phases.erase(fd);
    return 0;
}

void ForgetSocket(int fd) {
    phases.erase(fd);
    plat::UnwatchSocket(fd);
}

// After the internal-error box every notification is dropped for good; the socket is no longer
// watched then, so that unread data cannot keep the level-triggered watch firing.
void SocketReady(int fd) {
    const auto it = phases.find(fd);
    if (fd != theApp.telnet.sock || it == phases.end() || theApp.inErrorBox) {
        ForgetSocket(fd);
        return;
    }
    if (it->second == Phase::Connecting)
        ConnectFinished(fd);
    else
        ReadReady(fd);
}
