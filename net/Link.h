// The link under the telnet session: what carries its bytes to and from the host, and what it tells.
//
// The session reads the host's bytes from its link and writes its replies and the user's bytes to it;
// it never touches a socket. A plain socket is one link (net/SocketLink.h); the tests carry bytes in
// memory. A link reports through LinkEvents, on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>

#include "net/Sockets.h"

struct TlsOutcome;

// Socket notification events: the values of Winsock's FD_READ, FD_WRITE, FD_CONNECT and FD_CLOSE.
constexpr int SN_READ = 1;
constexpr int SN_WRITE = 2;
constexpr int SN_CONNECT = 16;
constexpr int SN_CLOSE = 32;

// What a link tells the one who reads it.
class LinkEvents {
public:
    virtual ~LinkEvents() = default;
    virtual void LinkConnected() = 0;
    virtual void LinkReadable() = 0;  // bytes wait to be read
    virtual void LinkWritable() = 0;  // the link takes bytes again (asked for with WantWrites)
    virtual void LinkClosed() = 0;    // the host ended the connection
    virtual void LinkReset() = 0;     // the host reset a working connection
    virtual void LinkFailed(int error) = 0;  // the connect or the connection failed: the system's error
    // A TLS link: the handshake ended, with what it found of the host's certificate. Nothing is read
    // or written until the one told resumes the link's reads and writes or closes it.
    virtual void LinkSecured(const TlsOutcome& outcome) = 0;
    virtual void LinkTlsFailed(const std::string& reason) = 0;  // the handshake or the TLS stream failed
    // A later handshake of a TLS session presented another certificate than the one decided on; the
    // link has read and written nothing after it.
    virtual void LinkCertificateChanged() = 0;
};

class Link {
public:
    virtual ~Link() = default;
    // Bytes read into buffer: more than 0, or 0 (or less) when none wait now; an end is told apart.
    virtual int Read(std::uint8_t* buffer, int n) = 0;
    // The bytes the link took now (0 when it takes none now), or -1 when it failed.
    virtual int Write(const std::uint8_t* data, int n) = 0;
    virtual void WantWrites(bool on) = 0;  // LinkWritable when the link takes bytes again, while on
    virtual void WantReads(bool on) = 0;   // off: the host's bytes wait in the link, unread and untold
    virtual void Close() = 0;              // ends the link for good; nothing is told after it
    // Asks the carrier to probe a quiet connection after seconds without traffic, so that a peer that
    // is gone is noticed; a link that has no such probe does nothing.
    virtual void KeepAlive(int seconds) { (void)seconds; }
    // The socket under the link, for the platform's notifications; NO_SOCKET when there is none.
    virtual int Socket() const { return NO_SOCKET; }
    // Whether bytes the link has read from its socket wait in it, so that a read now gives bytes (or
    // moves the link on) without the socket: the platform reads on while they do, as the socket
    // itself may be empty by then.
    virtual bool Buffered() const { return false; }
    // The bytes the link has taken from its socket so far. A notification that found the link holding
    // nothing and took no byte found the socket empty.
    virtual std::uint64_t Received() const { return 0; }
    // A notification of the socket under the link (SN_CONNECT, SN_READ, SN_WRITE or SN_CLOSE).
    virtual void SocketEvent(LinkEvents& to, int event, int error);
};

// What a socket's notification means for its link: the plain mapping of a link that is the socket.
void TellSocketEvent(LinkEvents& to, int event, int error);
