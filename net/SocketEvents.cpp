// Socket readiness to notifications: connect completion, data arrival and close of the host socket.
//
// The platform reports level-triggered readiness; this turns it into FD_CONNECT, FD_READ and FD_CLOSE
// for OnSocketEvent, in the order they happen. Only the socket the session holds gets notifications.
#include "net/SocketEvents.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <map>

#include "shell/PelorinApp.h"

namespace {

enum class Phase { Connecting, Connected };

std::map<int, Phase> phases;  // descriptors with a connect started, by fd

// Writability while connecting: the connect has finished, with success or an error.
void ConnectFinished(int fd) {
    int err = 0;
    socklen_t len = sizeof err;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    theApp.OnSocketEvent(FD_CONNECT, err);
    if (err != 0) {
        ForgetSocket(fd);
        return;
    }
    phases[fd] = Phase::Connected;
    plat::WatchSocket(theApp.hwnd, fd, false);
}

// Readability once connected: data (read by OnSocketEvent), the host's close, or a failure.
void ReadReady(int fd) {
    std::uint8_t peek;
    ssize_t n = recv(fd, &peek, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        theApp.OnSocketEvent(FD_READ, 0);
        return;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    theApp.OnSocketEvent(FD_CLOSE, n == 0 ? 0 : errno);
    ForgetSocket(fd);
}

}  // namespace

void WatchConnect(int fd) {
    phases[fd] = Phase::Connecting;
    plat::WatchSocket(theApp.hwnd, fd, true);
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
