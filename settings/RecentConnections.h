// The connections made most recently: the [Connections] lines Recent1= to Recent10=, read, remembered
// and written back, and their names in the connect dialog's list.
#pragma once

#include <string>
#include <vector>

#include "settings/ConnectionInfo.h"

constexpr int RECENT_MAX = 10;

// A line's value: "host|port|tls", an IPv6 address in brackets, tls 1 or 0 ("[::1]|2323|1").
std::string FormatRecent(const ConnectionInfo& connection);
// False for a value that is no such line: no host, a port that is not a number from 1 to 65535, tls
// other than 0 or 1, a line end in it.
bool ParseRecent(const std::string& value, ConnectionInfo& connection);
// The connection as the connect dialog lists it: "host:port", an IPv6 address in brackets, and
// " (TLS)" after it over TLS.
std::string RecentText(const ConnectionInfo& connection);
// The same host, in any case, and the same port: one connection, whatever its TLS.
bool SameConnection(const ConnectionInfo& a, const ConnectionInfo& b);
// The number of a key Recent1 to Recent10, in any case; 0 for another key.
int RecentNumber(const std::string& key);

// One line to write: its key (Recent1 ...) and its value, empty for a line no connection holds now.
struct RecentLine {
    std::string key;
    std::string value;
};

class RecentConnections {
public:
    // A Recent line of the file, in the file's order: a later line of the same number replaces it.
    void Read(int number, const std::string& value);
    // A connection made becomes the first; the same host (in any case) and port stands once, with the
    // latest TLS, and the eleventh drops out. Returns the lines whose values change, to be written;
    // none when the connection cannot be kept as a line.
    std::vector<RecentLine> Remember(const ConnectionInfo& connection);
    // The connections, the latest first: those of good lines, in the lines' order, each host and port
    // once.
    const std::vector<ConnectionInfo>& List() const { return list; }

private:
    void Build();

    std::string lines[RECENT_MAX];  // the values the file holds, by number
    std::vector<ConnectionInfo> list;
};
