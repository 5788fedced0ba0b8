// The connection's state in words, for the window title and the status row.
#include "net/LinkState.h"

#include <cctype>

#include "net/Address.h"
#include "net/Sockets.h"

namespace {

// Turns a LinkStatus into the window title and into status row messages. LinkTitle builds its
// string directly, while LinkWords picks a sentence for each state and returns it in parts. Fitted
// then drops or cuts those parts until the message suits the room, and LinkText joins them uncut.
// The functions keep no state, so they can be called in any order.
const std::string CUT_MARK = "...";

// An IPv6 address holds a colon: it is shown in brackets, as before a port.
std::string Host(const LinkStatus& l) { return l.host.find(':') != std::string::npos ? "[" + l.host + "]" : l.host; }
// The leading space belongs to the port part, so leaving the port out leaves no double space
// behind.
std::string PortWords(const LinkStatus& l) { return " port " + std::to_string(l.port); }

// Room must be at least the mark's three characters, as the unsigned subtraction would wrap below
// that. With room 8, "Connection" becomes "Conne...".
std::string Cut(const std::string& text, std::size_t room) {
    return text.size() <= room ? text : text.substr(0, room - CUT_MARK.size()) + CUT_MARK;
}

std::string LowerFirst(std::string words) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values other than
    // EOF, which a plain char may hold.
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
    // Reached only by a value outside the enumerators. With no default case, a compiler that
    // checks enum switches can point out a new state left unhandled.
    return "pelorin";
}

StatusWords LinkWords(const LinkStatus& l) {
    const std::string host = Host(l), port = PortWords(l);
    switch (l.state) {
    case LinkState::None: return MessageWords("Not connected: use File > Connect");
    case LinkState::Connecting: return {"Connecting to ", host, port, "...", ""};
    // Without TLS both last parts are empty; with it the detail follows a comma, as in "Connected
    // to HOST port 992, TLS 1.3".
    case LinkState::Connected: return {"Connected to ", host, port, l.tls ? ", " : "", l.tls ? l.detail : ""};
    case LinkState::Refused: return {"Connection refused by ", host, port, "", ""};
    case LinkState::NotFound: return {"Host ", host, "", " not found", ""};
    case LinkState::BadPort: return MessageWords(PORT_RANGE_TEXT);
    case LinkState::TimedOut: return {"Connection to ", host, port, " timed out", ""};
    case LinkState::Failed:
    // Reason prefers detail to the error number, so a plain socket failure must arrive with detail
    // empty or its error goes unsaid.
    case LinkState::TlsFailed: return {"Cannot connect to ", host, port, ": ", Reason(l)};
    case LinkState::Closed: return {"Connection closed by ", host, "", "", ""};
    case LinkState::Reset: return {"Connection reset by ", host, "", "", ""};
    case LinkState::Broken: return {"Connection to ", host, port, " failed: ", Reason(l)};
    case LinkState::RepliesUnread: return MessageWords("Closed: the host sends requests but does not read the replies");
    case LinkState::Reconnecting: return {"Reconnecting to ", host, port, " in " + std::to_string(l.wait) + " s", ""};
    case LinkState::Untrusted: return {"Not connected: the certificate of ", host, "", " was not trusted", ""};
    case LinkState::CertificateChanged: return MessageWords("The host presented another certificate during the session");
    }
    return {};
}

std::string LinkText(const LinkStatus& l) { return LinkWords(l).Whole(); }

StatusWords MessageWords(const std::string& text) {
    const std::size_t colon = text.find(": ");
    // With no lead and no host, Fitted skips both of its shortening branches and can only cut the
    // text at its end.
    if (colon == std::string::npos) return {"", "", "", "", text};
    return {text.substr(0, colon), "", "", ": ", text.substr(colon + 2)};
}

std::string Fitted(const StatusWords& w, std::size_t room) {
    const std::string whole = w.Whole();
    if (whole.size() <= room) return whole;
    std::string shortest = whole;
    if (!w.host.empty()) {
        shortest = w.lead + w.host + w.rest + w.reason;
        if (shortest.size() <= room) return shortest;
        const std::size_t others = w.lead.size() + CUT_MARK.size() + w.rest.size() + w.reason.size();
        // At least one character of the host remains, since others is below room. With a lead of
        // 22, no rest or reason, a host of 30 and room 40, others is 25, so 15 characters of the
        // host and the mark fill the row exactly.
        if (others < room) return w.lead + w.host.substr(0, room - others) + CUT_MARK + w.rest + w.reason;
    } else if (!w.lead.empty()) {
        // Without a comma, find gives npos and substr keeps the whole lead.
        shortest = w.lead.substr(0, w.lead.find(", ")) + w.rest + w.reason;
        if (shortest.size() <= room) return shortest;
    }
    if (!w.reason.empty() && w.reason.size() <= room) return w.reason;
    // A message with a host and a reason gets here only when that reason alone overflows, so the
    // reason is cut. Otherwise the shortened message is cut, which keeps the start of its lead.
    return Cut(w.host.empty() || w.reason.empty() ? shortest : w.reason, room);
}

// Closed and Untrusted do not count as failures, and a new state won't either until it is added
// here.
bool FailedState(LinkState state) {
    return state == LinkState::Refused || state == LinkState::NotFound || state == LinkState::BadPort || state == LinkState::TimedOut ||
           state == LinkState::Failed || state == LinkState::Reset || state == LinkState::Broken ||
           state == LinkState::RepliesUnread || state == LinkState::TlsFailed || state == LinkState::CertificateChanged;
}
