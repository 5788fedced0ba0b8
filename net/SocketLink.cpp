// The socket link, and what a socket's notifications mean for the link they are about.
#include "net/SocketLink.h"

#include "net/SocketEvents.h"

void Link::SocketEvent(LinkEvents& to, int event, int error) { TellSocketEvent(to, event, error); }

// An error ends the connect or the connection: a reset only once it was made.
void TellSocketEvent(LinkEvents& to, int event, int error) {
    if (error != 0) {
        if (event != SN_CONNECT && IsReset(error))
            to.LinkReset();
        else
            to.LinkFailed(error);
        return;
    }
    switch (event) {
    case SN_CONNECT: to.LinkConnected(); break;
    case SN_READ: to.LinkReadable(); break;
    case SN_WRITE: to.LinkWritable(); break;
    case SN_CLOSE: to.LinkClosed(); break;
    default: break;
    }
}

SocketLink::SocketLink(int socket) : sock(socket) {}

int SocketLink::Read(std::uint8_t* buffer, int n) { return RecvSocket(sock, buffer, n); }

// A socket that cannot take bytes now takes none; any other failure fails the write.
int SocketLink::Write(const std::uint8_t* data, int n) {
    const int sent = SendSocket(sock, data, n);
    if (sent >= 0) return sent;
    return WouldBlock(SocketError()) ? 0 : -1;
}

void SocketLink::WantWrites(bool on) { WatchWrites(sock, on); }

void SocketLink::WantReads(bool on) { WatchReads(sock, on); }

void SocketLink::Close() {
    ForgetSocket(sock);
    CloseSocket(sock);
    sock = NO_SOCKET;
}

void SocketLink::KeepAlive(int seconds) { SetKeepAlive(sock, seconds); }

int SocketLink::Socket() const { return sock; }
