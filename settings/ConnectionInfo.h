// A connection as the settings keep it: host, port and whether over TLS.
#pragma once

#include <string>

struct ConnectionInfo {
    std::string host;
    int port = 0;  // 0: none given
    bool tls = false;  // [Connections] DefaultTLS=1, beside Default=
};
