// The recent connections: their lines' format, their order, and the lines a new connection changes.
#include "settings/RecentConnections.h"

#include <algorithm>

#include "settings/AppSettings.h"

namespace {

// Turns connections into the text of Recent lines and back, and keeps two views of them in step:
// the raw values by number and the parsed list. Read stores one value and has Build parse them all
// again. Remember goes the other way: it edits the list first, then formats it and compares the
// result with the stored values, so that its caller gets just the differences to write.
// FormatRecent and ParseRecent have to mirror each other, as Remember passes a new connection
// through both.
bool IsIpv6(const std::string& host) { return host.find(':') != std::string::npos; }

std::string Bracketed(const std::string& host) { return IsIpv6(host) ? "[" + host + "]" : host; }

// Digits alone, and a number from 1 to 65535.
bool ReadPort(const std::string& text, int& port) {
    // The limit of five digits keeps std::stoi from overflowing, which would throw; 99999 still
    // passes here and fails the range check below.
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    port = std::stoi(text);
    return port >= 1 && port <= 65535;
}

}  // namespace

std::string FormatRecent(const ConnectionInfo& connection) {
    return Bracketed(connection.host) + "|" + std::to_string(connection.port) + "|" + (connection.tls ? "1" : "0");
}

// The port and the TLS follow the last two bars, so that a host keeps any bar of its own.
bool ParseRecent(const std::string& value, ConnectionInfo& connection) {
    if (value.find_first_of("\r\n") != std::string::npos) return false;
    const std::size_t tlsBar = value.rfind('|');
    if (tlsBar == std::string::npos || tlsBar == 0) return false;
    // tlsBar is above 0 by now, so the subtraction cannot wrap round. In "a|b|23|1" the bars found
    // are at 6 and 3, which leaves "a|b" as the host.
    const std::size_t portBar = value.rfind('|', tlsBar - 1);
    if (portBar == std::string::npos) return false;
    const std::string tls = value.substr(tlsBar + 1);
    int port = 0;
    if ((tls != "0" && tls != "1") || !ReadPort(value.substr(portBar + 1, tlsBar - portBar - 1), port)) return false;
    std::string host = value.substr(0, portBar);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host.find_first_not_of(" \t") == std::string::npos) return false;
    connection = ConnectionInfo{host, port, tls == "1"};
    return true;
}

bool SameConnection(const ConnectionInfo& a, const ConnectionInfo& b) {
    return a.port == b.port && LowerCase(a.host) == LowerCase(b.host);
}

std::string RecentText(const ConnectionInfo& connection) {
    return Bracketed(connection.host) + ":" + std::to_string(connection.port) + (connection.tls ? " (TLS)" : "");
}

int RecentNumber(const std::string& key) {
    const std::string lower = LowerCase(key);
    if (lower.size() < 7 || lower.size() > 8 || lower.compare(0, 6, "recent") != 0) return 0;
    int number = 0;
    // A leading zero is refused so that Recent01 is no second spelling of Recent1.
    if (!ReadPort(lower.substr(6), number) || lower[6] == '0') return 0;
    return number <= RECENT_MAX ? number : 0;
}

void RecentConnections::Read(int number, const std::string& value) {
    if (number < 1 || number > RECENT_MAX) return;
    lines[number - 1] = value;
    Build();
}

// A bad line and a second line of the same host and port are passed over: the list closes up.
void RecentConnections::Build() {
    list.clear();
    for (const std::string& line : lines) {
        ConnectionInfo connection;
        if (!ParseRecent(line, connection)) continue;
        if (std::none_of(list.begin(), list.end(), [&](const ConnectionInfo& c) { return SameConnection(c, connection); }))
            list.push_back(connection);
    }
}

std::vector<RecentLine> RecentConnections::Remember(const ConnectionInfo& connection) {
    ConnectionInfo kept;
    // The round trip refuses what could not be read back later, such as port 0 or a blank host,
    // before the list is touched.
    if (!ParseRecent(FormatRecent(connection), kept)) return {};
    std::erase_if(list, [&](const ConnectionInfo& c) { return SameConnection(c, kept); });
    list.insert(list.begin(), kept);
    if (list.size() > RECENT_MAX) list.resize(RECENT_MAX);
    std::vector<RecentLine> changed;
    for (int i = 0; i < RECENT_MAX; ++i) {
        const std::string value = i < static_cast<int>(list.size()) ? FormatRecent(list[i]) : std::string();
        if (value == lines[i]) continue;
        lines[i] = value;
        changed.push_back({"Recent" + std::to_string(i + 1), value});
    }
    return changed;
}
