// Host and port as the user types them: the port's range, IPv6 literals bare and in brackets, and a
// port typed after the host.
#pragma once

#include <string>

constexpr int PORT_MIN = 1;
constexpr int PORT_MAX = 65535;
extern const char* const PORT_RANGE_TEXT;  // "Port must be a number from 1 to 65535"

bool ValidPort(long long port);
constexpr int TELNET_PORT = 23;
constexpr int TELNETS_PORT = 992;  // telnet over TLS
constexpr int DefaultPort(bool tls) { return tls ? TELNETS_PORT : TELNET_PORT; }

// A host field: "name", "10.0.0.1", "::1", "fe80::1%eth0", "[::1]", "[::1]:2323", "name:2323". host
// is the name or address without brackets; port the one typed after it (read the way atoi reads it),
// 0 when none was. False when a port was typed and lies outside 1 to 65535.
bool SplitHostPort(const std::string& text, std::string& host, int& port);
// A host named on the command line: bare, or an IPv6 literal in brackets.
std::string Unbracketed(const std::string& text);
