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
};

struct LinkStatus {
    LinkState state = LinkState::None;
    std::string host;
    int port = 0;   // the port actually used
    int error = 0;  // the platform's error number, for Failed and Broken
    int wait = 0;   // seconds until the next connect, for Reconnecting
};

// "pelorin", or "pelorin - HOST:PORT" with the state in brackets unless connected; an IPv6 address in
// brackets of its own ("[::1]:23").
std::string LinkTitle(const LinkStatus& link);
// "HOST:PORT", an IPv6 address in brackets.
std::string HostPort(const LinkStatus& link);
// The sentence for the status row, such as "Connection refused by HOST port PORT".
std::string LinkText(const LinkStatus& link);
bool FailedState(LinkState state);  // a state that ends an attempt or a connection with a failure
