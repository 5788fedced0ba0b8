// The connection's state in words, for the window title and the status row.
#include "net/LinkState.h"

#include <cctype>

#include "net/Address.h"
#include "net/Sockets.h"

namespace {

// An IPv6 address holds a colon: it is shown in brackets, as before a port.
std::string Host(const LinkStatus& l) { return l.host.find(':') != std::string::npos ? "[" + l.host + "]" : l.host; }
std::string HostAndPort(const LinkStatus& l) { return Host(l) + " port " + std::to_string(l.port); }

std::string LowerFirst(std::string words) {
    if (!words.empty()) words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return words;
}

// A TLS failure's own words, else the system's for its error.
std::string Reason(const LinkStatus& l) { return l.detail.empty() ? SocketErrorText(l.error) : l.detail; }

}  // namespace

std::string HostPort(const LinkStatus& l) { return Host(l) + ":" + std::to_string(l.port) + (l.tls ? " (TLS)" : ""); }

std::string LinkTitle(const LinkStatus& l) {
    const std::string base = "pelorin - ";
    switch (l.state) {
    case LinkState::None: return "pelorin";
    case LinkState::Connecting: return base + HostPort(l) + " (connecting)";
    case LinkState::Connected: return base + HostPort(l);
    case LinkState::Refused: return base + HostPort(l) + " (refused)";
    case LinkState::NotFound: return base + Host(l) + " (not found)";
    case LinkState::BadPort: return base + Host(l) + " (bad port)";
    case LinkState::TimedOut: return base + HostPort(l) + " (timed out)";
    case LinkState::Failed:
    case LinkState::Broken: return base + HostPort(l) + " (failed)";
    case LinkState::Closed:
    case LinkState::RepliesUnread: return base + HostPort(l) + " (closed)";
    case LinkState::Reset: return base + HostPort(l) + " (reset)";
    case LinkState::Reconnecting: return base + HostPort(l) + " (reconnecting in " + std::to_string(l.wait) + " s)";
    case LinkState::TlsFailed: return base + HostPort(l) + " (" + LowerFirst(l.detail) + ")";
    case LinkState::Untrusted: return base + HostPort(l) + " (not trusted)";
    case LinkState::CertificateChanged: return base + HostPort(l) + " (certificate changed)";
    }
    return "pelorin";
}

std::string LinkText(const LinkStatus& l) {
    switch (l.state) {
    case LinkState::None: return "Not connected: use File > Connect";
    case LinkState::Connecting: return "Connecting to " + HostAndPort(l) + "...";
    case LinkState::Connected: return "Connected to " + HostAndPort(l) + (l.tls ? ", " + l.detail : "");
    case LinkState::Refused: return "Connection refused by " + HostAndPort(l);
    case LinkState::NotFound: return "Host " + Host(l) + " not found";
    case LinkState::BadPort: return PORT_RANGE_TEXT;
    case LinkState::TimedOut: return "Connection to " + HostAndPort(l) + " timed out";
    case LinkState::Failed:
    case LinkState::TlsFailed: return "Cannot connect to " + HostAndPort(l) + ": " + Reason(l);
    case LinkState::Closed: return "Connection closed by " + Host(l);
    case LinkState::Reset: return "Connection reset by " + Host(l);
    case LinkState::Broken: return "Connection to " + HostAndPort(l) + " failed: " + Reason(l);
    case LinkState::RepliesUnread: return "Closed: the host sends requests but does not read the replies";
    case LinkState::Reconnecting: return "Reconnecting to " + HostAndPort(l) + " in " + std::to_string(l.wait) + " s";
    case LinkState::Untrusted: return "Not connected: the certificate of " + Host(l) + " was not trusted";
    case LinkState::CertificateChanged: return "The host presented another certificate during the session";
    }
    return {};
}

bool FailedState(LinkState state) {
    return state == LinkState::Refused || state == LinkState::NotFound || state == LinkState::BadPort || state == LinkState::TimedOut ||
           state == LinkState::Failed || state == LinkState::Reset || state == LinkState::Broken ||
           state == LinkState::RepliesUnread || state == LinkState::TlsFailed || state == LinkState::CertificateChanged;
}
