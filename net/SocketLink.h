// The plain TCP socket as the session's link: the socket read in large pieces, writes and the platform's
// watch of one socket; the TLS links build on it.
#pragma once

#include <cstdint>
#include <memory>

#include "net/Link.h"
#include "net/SocketWatches.h"
#include "net/Sockets.h"

// What the socket gave in one system call, handed out in the pieces asked for. The socket is read only
// when fewer bytes than asked for wait here, up to 64 KiB at a time: a flood costs one call for many
// reads, and each read still gets as much as a read of the socket itself would have got.
class ReceiveBuffer {
public:
    static constexpr int SIZE = 64 * 1024;

    // Up to n bytes, those read before first. As recv: 0 at the host's end, -1 when none wait or the
    // socket failed, with the reason in Error(). A failure met while bytes still waited here is told
    // once they are taken, and by every read after.
    int Receive(int socket, void* into, int n);
    int Error() const { return error; }      // the reason of the last -1
    int Failure() const { return failure; }  // the socket's failure met while bytes waited, or 0
    bool Holds() const { return begin < end; }
    std::uint64_t Taken() const { return taken; }  // bytes read from the socket so far

private:
    std::unique_ptr<std::uint8_t[]> bytes = std::make_unique_for_overwrite<std::uint8_t[]>(SIZE);
    int begin = 0;
    int end = 0;
    int error = 0;
    int failure = 0;
    std::uint64_t taken = 0;
};

// What a socket's notification means for its link: the plain mapping of a link that is the socket.
void TellSocketEvent(LinkEvents& to, int event, int error);

class SocketLink : public Link {
public:
    // The socket, watched by watches, stays open when the link is dropped without Close.
    SocketLink(int socket, SocketWatches& watches);
    int Read(std::uint8_t* buffer, int n) override;
    int Write(const std::uint8_t* data, int n) override;
    void WantWrites(bool on) override;
    void WantReads(bool on) override;
    void Close() override;
    SocketLink* OverSocket() override { return this; }

    int Socket() const;  // for the platform's notifications; NO_SOCKET once closed
    // Asks the socket to probe a quiet connection after seconds without traffic, so that a peer that
    // is gone is noticed.
    void KeepAlive(int seconds);
    // Whether bytes the link has read from its socket wait in it, so that a read now gives bytes (or
    // moves the link on) without the socket: the platform reads on while they do, as the socket
    // itself may be empty by then.
    virtual bool Buffered() const;
    // The bytes the link has taken from its socket so far. A notification that found the link holding
    // nothing and took no byte found the socket empty.
    std::uint64_t Received() const;
    // A notification of the socket (SN_CONNECT, SN_READ, SN_WRITE or SN_CLOSE). The host's end comes
    // with the failure the link's own read took from the socket, if one did.
    virtual void SocketEvent(LinkEvents& to, int event, int error);

protected:
    int sock;
    SocketWatches& watches;
    ReceiveBuffer fromSocket;  // the socket's bytes, for the session's reads and under the TLS stream
};
