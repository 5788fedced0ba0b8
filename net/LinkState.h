// The state of the connection to the host, in words: for the window title and the status row.
#pragma once

#include <string>

enum class LinkState {
    None,        // no connection yet, or the user disconnected
    Connecting,  // the name is being looked up or the connect is under way
    Connected,
    Refused,
    NotFound,  // the host name could not be resolved
    TimedOut,
    Closed,  // the host ended the connection
    Failed,  // any other error, with its number
};

struct LinkStatus {
    LinkState state = LinkState::None;
    std::string host;
    int port = 0;   // the port actually used
    int error = 0;  // the platform's error number, for Failed
};

// "pelorin", or "pelorin - HOST:PORT" with the state in brackets unless connected.
std::string LinkTitle(const LinkStatus& link);
// The sentence for the status row, such as "Connection refused by HOST port PORT".
std::string LinkText(const LinkStatus& link);
bool LinkFailed(LinkState state);  // a state that ends an attempt with a failure
