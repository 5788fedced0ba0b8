// The state of the connection to the host, in words: for the window title and the status row.
#pragma once

#include <string>

enum class LinkState {
    None,        // no connection yet, or the user disconnected
    Connecting,  // the name is being looked up or the connect is under way
    Connected,
    Refused,
    NotFound,  // the host name could not be resolved
    BadPort,   // the port lies outside 1 to 65535: no connect is tried
    TimedOut,
    Failed,  // the connect failed with any other error
    Closed,  // the host ended the connection
    Reset,   // the host reset a working connection
    Broken,  // a working connection failed with any other error
    RepliesUnread,  // closed here: the host sent requests and left the replies unread
    Reconnecting,   // waiting to connect again after the host ended the session
    TlsFailed,      // the TLS handshake failed: the reason in detail
    Untrusted,      // the user did not trust the host's certificate
    CertificateChanged,  // a later TLS handshake presented another certificate: ended, not retried
};

struct LinkStatus {
    LinkState state = LinkState::None;
    std::string host;
    int port = 0;   // the port actually used
    int error = 0;  // the platform's error number, for Failed and Broken
    int wait = 0;   // seconds until the next connect, for Reconnecting
    bool tls = false;    // the connection is (to be) over TLS
    std::string detail{};  // the TLS version once connected; the reason of a TLS failure
};

// A message of the status row in the parts that give way when its room is short. Whole, it reads lead,
// host, port, rest and reason one after another.
struct StatusWords {
    std::string lead;    // the words before the host; of a message naming none, those before its reason
    std::string host;    // as shown, an IPv6 address in brackets; empty when the message names none
    std::string port;    // " port N" after the host
    std::string rest;    // the words between the port and the reason (": ", " timed out", ...)
    std::string reason;  // why: the system's or the TLS link's words; of a plain message, its words
    std::string Whole() const { return lead + host + port + rest + reason; }
};
// The message in at most room columns (room above 3), its reason whole wherever it fits: the whole
// message when it fits; naming a host, without the port, then with the host cut short ("..."); naming
// none, with its lead up to its first comma; then the reason alone. Only a reason longer than the room
// is cut, ending in "...": alone, or after the short lead of a message naming no host.
std::string Fitted(const StatusWords& words, std::size_t room);
// A plain message in parts: the words up to its first ": " as the lead, the rest as the reason.
StatusWords MessageWords(const std::string& text);

// "pelorin", or "pelorin - HOST:PORT" with the state in brackets unless connected; an IPv6 address in
// brackets of its own ("[::1]:23"); "(TLS)" after the port of a TLS connection, before the state.
std::string LinkTitle(const LinkStatus& link);
// "HOST:PORT", an IPv6 address in brackets.
std::string HostPort(const LinkStatus& link);
// The sentence for the status row, such as "Connection refused by HOST port PORT", whole and in parts.
std::string LinkText(const LinkStatus& link);
StatusWords LinkWords(const LinkStatus& link);
bool FailedState(LinkState state);  // a state that ends an attempt or a connection with a failure
