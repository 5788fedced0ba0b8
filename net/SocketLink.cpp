// The socket link with its receive buffer, and what a socket's notifications mean for the link they are
// about.
#include "net/SocketLink.h"

#include <algorithm>
#include <cstring>


// An error ends the connect or the connection: a reset only once it was made.
void TellSocketEvent(LinkEvents& to, int event, int error) {
    if (error != 0) {
        if (event != SN_CONNECT && IsReset(error))
            to.LinkEnded({LinkEnd::Reset});
        else
            to.LinkEnded({LinkEnd::Failed, error});
        return;
    }
    switch (event) {
    case SN_CONNECT: to.LinkConnected(); break;
    case SN_READ: to.LinkReadable(); break;
    case SN_WRITE: to.LinkWritable(); break;
    case SN_CLOSE: to.LinkEnded({LinkEnd::Closed}); break;
    default: break;
    }
}

// What waits is moved to the front first, so that the socket's read gets all the room behind it. A
// read that finds nothing returns as the socket's did; a failure behind bytes that wait is kept for
// the read that finds them gone.
int ReceiveBuffer::Receive(int socket, void* into, int n) {
    if (n <= 0) return 0;
    if (end - begin < n && failure == 0) {
        if (begin > 0) {
            std::memmove(bytes.get(), bytes.get() + begin, static_cast<std::size_t>(end - begin));
            end -= begin;
            begin = 0;
        }
        const int got = RecvSocket(socket, bytes.get() + end, SIZE - end);
        if (got > 0) {
            end += got;
            taken += static_cast<std::uint64_t>(got);
        } else if (begin == end) {
            error = got < 0 ? SocketError() : 0;
            return got;
        } else if (got < 0 && !WouldBlock(SocketError())) {
            failure = SocketError();
        }
    }
    if (begin == end) {
        error = failure;
        return -1;
    }
    const int count = std::min(n, end - begin);
    std::memcpy(into, bytes.get() + begin, static_cast<std::size_t>(count));
    begin += count;
    if (begin == end) begin = end = 0;
    return count;
}

SocketLink::SocketLink(int socket, SocketWatches& socketWatches) : sock(socket), watches(socketWatches) {}

int SocketLink::Read(std::uint8_t* buffer, int n) { return fromSocket.Receive(sock, buffer, n); }

bool SocketLink::Buffered() const { return fromSocket.Holds(); }

std::uint64_t SocketLink::Received() const { return fromSocket.Taken(); }

void SocketLink::SocketEvent(LinkEvents& to, int event, int error) {
    TellSocketEvent(to, event, event == SN_CLOSE && error == 0 ? fromSocket.Failure() : error);
}

// A socket that cannot take bytes now takes none; any other failure fails the write.
int SocketLink::Write(const std::uint8_t* data, int n) {
    const int sent = SendSocket(sock, data, n);
    if (sent >= 0) return sent;
    return WouldBlock(SocketError()) ? 0 : -1;
}

void SocketLink::WantWrites(bool on) { watches.WatchWrites(sock, on); }

void SocketLink::WantReads(bool on) { watches.WatchReads(sock, on); }

void SocketLink::Close() {
    watches.Forget(sock);
    CloseSocket(sock);
    sock = NO_SOCKET;
}

void SocketLink::KeepAlive(int seconds) { SetKeepAlive(sock, seconds); }

int SocketLink::Socket() const { return sock; }
