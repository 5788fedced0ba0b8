// The decision on a TLS host's certificate: which question it needs, what each answer does, and the
// words of the certificate box.
#pragma once

#include <string>

#include "net/TlsLink.h"

constexpr const char* CERT_CAPTION = "pelorin - certificate";
constexpr const char* CERT_ONCE_TEXT = "Connect &once";
constexpr const char* CERT_ALWAYS_TEXT = "&Always trust this certificate";
constexpr const char* CERT_REPLACE_TEXT = "&Replace the stored certificate";
constexpr const char* CERT_CANCEL_TEXT = "Cancel";

// None: the certificate verified, or it is the one stored for the host: the session goes on.
// Unverified: it did not verify and none is stored. Changed: another one is stored for the host.
enum class TrustQuestion { None, Unverified, Changed };
// The box's answers; Cancel is its default, and a choice the question does not offer counts as it.
enum class TrustChoice { Cancel, Once, Always, Replace };

struct TrustAction {
    bool connect = false;  // the session goes on
    bool pin = false;      // the certificate's fingerprint is stored for the host
};

// pinned: the fingerprint stored for the host and port, empty when none is.
TrustQuestion QuestionFor(const TlsOutcome& outcome, const std::string& pinned);
TrustAction Decide(TrustQuestion question, TrustChoice choice);

// What the certificate box shows: one sentence of what is wrong, then the certificate's details.
struct TrustBox {
    bool changed = false;  // offers only Cancel and Replace
    std::string sentence;
    std::string details;
};
TrustBox BoxFor(TrustQuestion question, const TlsOutcome& outcome, const std::string& host, const std::string& pinned);

// A name as the box and the log show it: a NUL or another control character escaped as "\x00" or
// "\x1B", a C1 control or a bidirectional control (such as U+202E) as "\u202E", a byte of no UTF-8
// as "\xFF", so that nothing the certificate holds can hide or reorder a text around it.
std::string ShownName(const std::string& name);
// Whether a name holds a NUL or another control character: such a name never matches the host.
bool UnmatchableName(const std::string& name);
// The outcome of the check for the debug log: "verified", or the box's sentence of the fault.
std::string OutcomeText(const TlsOutcome& outcome, const std::string& host);

// The key a host's certificate is stored under in [Certificates]: "host:port", the host in lower case
// (an IPv6 address too, without brackets: "::1:992").
std::string PinKey(const std::string& host, int port);
