// The link under the telnet session: what carries its bytes to and from the host, and what it tells.
//
// The session reads the host's bytes from its link and writes its replies and the user's bytes to it;
// it never touches a socket. A plain socket is one link (net/SocketLink.h), and what only a socket has
// (its descriptor, its notifications, the keepalive, the bytes read ahead) is that link's; the tests
// carry bytes in memory. A link reports through LinkEvents, on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>

class SocketLink;
struct TlsOutcome;

// Socket notification events: the values of Winsock's FD_READ, FD_WRITE, FD_CONNECT and FD_CLOSE.
constexpr int SN_READ = 1;
constexpr int SN_WRITE = 2;
constexpr int SN_CONNECT = 16;
constexpr int SN_CLOSE = 32;

// What ended a link, told once.
struct LinkEnd {
    enum Cause {
        Closed,              // the host ended the connection
        Reset,               // the host reset a working connection
        Failed,              // the connect or the connection failed: the system's error
        TlsFailed,           // the handshake or the TLS stream failed: the reason in words
        CertificateChanged,  // a later handshake of a TLS session presented another certificate than
                             // the one decided on; the link has read and written nothing after it
    };
    Cause cause;
    int error = 0;           // of Failed
    std::string reason{};    // of TlsFailed
};

// What a link tells the one who reads it.
class LinkEvents {
public:
    virtual ~LinkEvents() = default;
    virtual void LinkConnected() = 0;
    virtual void LinkReadable() = 0;  // bytes wait to be read
    virtual void LinkWritable() = 0;  // the link takes bytes again (asked for with WantWrites)
    // A TLS link: the handshake ended, with what it found of the host's certificate. Nothing is read
    // or written until the one told resumes the link's reads and writes or closes it.
    virtual void LinkSecured(const TlsOutcome& outcome) = 0;
    virtual void LinkEnded(const LinkEnd& end) = 0;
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
    // The socket link this link is, for what only a socket has; null for a link that is no socket.
    virtual SocketLink* OverSocket() { return nullptr; }
};
