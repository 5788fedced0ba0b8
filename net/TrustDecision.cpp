// The decision on a TLS host's certificate, and the sentences of the certificate box.
#include "net/TrustDecision.h"

#include <cctype>
#include <cstdio>

// A stored fingerprint outranks the library's check. If it equals the presented one the answer is
// None even for an expired or self-signed certificate, and if it differs the answer is Changed
// even for one that verified. The fault counts only when nothing is stored.
TrustQuestion QuestionFor(const TlsOutcome& outcome, const std::string& pinned) {
    if (!pinned.empty()) return pinned == outcome.certificate.fingerprint ? TrustQuestion::None : TrustQuestion::Changed;
    return outcome.fault == CertFault::None ? TrustQuestion::None : TrustQuestion::Unverified;
}

// A choice the question does not offer falls through to the empty action, which neither connects
// nor stores: Always or Once on a Changed certificate ends like Cancel.
TrustAction Decide(TrustQuestion question, TrustChoice choice) {
    switch (question) {
    case TrustQuestion::None: return {true, false};
    case TrustQuestion::Unverified:
        if (choice == TrustChoice::Once) return {true, false};
        if (choice == TrustChoice::Always) return {true, true};
        return {};
    case TrustQuestion::Changed:
        if (choice == TrustChoice::Replace) return {true, true};
        return {};
    }
    return {};
}

namespace {

std::string Capitalized(std::string words) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can be.
    if (!words.empty()) words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    return words;
}

std::string Hex(unsigned value, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The length of the UTF-8 sequence that starts with lead, and the bits of lead it carries; 0 for a
// byte that starts none.
int SequenceLength(unsigned char lead, unsigned& bits) {
    if (lead < 0x80) return bits = lead, 1;
    if (lead >= 0xC2 && lead < 0xE0) return bits = lead & 0x1Fu, 2;
    if (lead >= 0xE0 && lead < 0xF0) return bits = lead & 0x0Fu, 3;
    if (lead >= 0xF0 && lead < 0xF5) return bits = lead & 0x07u, 4;
    return 0;
}

// The code point of the whole UTF-8 sequence at text[at], n bytes long; false when it is no sequence
// of its own (a byte that does not follow, an overlong form, a surrogate or beyond U+10FFFF).
bool CodePoint(const std::string& text, std::size_t at, int n, unsigned bits, unsigned& code) {
    if (at + static_cast<std::size_t>(n) > text.size()) return false;
    code = bits;
    for (int i = 1; i < n; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((byte & 0xC0u) != 0x80u) return false;
        code = (code << 6) | (byte & 0x3Fu);
    }
    static const unsigned least[5] = {0, 0, 0x80, 0x800, 0x10000};
    return code >= least[n] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

// The controls that reorder text around them: the marks, embeddings, overrides and isolates.
bool Bidirectional(unsigned code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

// The name the certificate shows can be the host's own and still not count: an address only in its
// common name, where an address must stand among its alternative names. Then the box does not say
// that it is for the host and not for it.
std::string WrongNameSentence(const std::string& name, const std::string& host) {
    auto lower = [](std::string text) {
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return text;
    };
    if (lower(name) == lower(host)) return "The certificate is not for " + host;
    return "The certificate is for " + name + ", not for " + host;
}

std::string FaultSentence(const TlsOutcome& o, const std::string& rawHost) {
    const PeerCertificate& c = o.certificate;
    const std::string host = ShownName(rawHost);
    switch (o.fault) {
    case CertFault::None: return "The certificate verified";
    case CertFault::SelfSigned: return "The certificate is signed by itself, not by a trusted authority";
    case CertFault::UnknownAuthority: return "No trusted authority signed this certificate";
    case CertFault::WrongName: return WrongNameSentence(ShownName(c.name), host);
    case CertFault::Expired: return "The certificate expired on " + c.notAfter;
    case CertFault::NotYetValid: return "The certificate is not valid before " + c.notBefore;
    case CertFault::Other: break;
    }
    return "The certificate does not verify: " + Capitalized(o.faultText);
}

std::string Details(const PeerCertificate& c) {
    return "Subject: " + ShownName(c.subject) + "\nIssuer: " + ShownName(c.issuer) + "\nValid from " + c.notBefore +
           " to " + c.notAfter + "\nSHA-256 fingerprint: " + c.fingerprint;
}

}  // namespace

// C0 controls and DEL as \xNN, C1 controls and the bidirectional controls as \uNNNN, and a byte of no
// UTF-8 sequence as \xNN; all else as it is.
std::string ShownName(const std::string& name) {
    std::string shown;
    std::size_t at = 0;
    while (at < name.size()) {
        const auto lead = static_cast<unsigned char>(name[at]);
        unsigned bits = 0, code = 0;
        const int n = SequenceLength(lead, bits);
        if (n == 0 || !CodePoint(name, at, n, bits, code)) {
            shown += "\\x" + Hex(lead, 2);
            ++at;
            continue;
        }
        if (code < 0x20 || code == 0x7F)
            shown += "\\x" + Hex(code, 2);
        else if ((code >= 0x80 && code < 0xA0) || Bidirectional(code))
            shown += "\\u" + Hex(code, 4);
        else
            shown.append(name, at, static_cast<std::size_t>(n));
        at += static_cast<std::size_t>(n);
    }
    return shown;
}

bool UnmatchableName(const std::string& name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

std::string OutcomeText(const TlsOutcome& outcome, const std::string& host) {
    return outcome.fault == CertFault::None ? "verified" : FaultSentence(outcome, host);
}

TrustBox BoxFor(TrustQuestion question, const TlsOutcome& outcome, const std::string& host, const std::string& pinned) {
    TrustBox box;
    box.details = Details(outcome.certificate);
    if (question == TrustQuestion::Changed) {
        box.changed = true;
        box.sentence = "The certificate of " + ShownName(host) + " has changed: " + pinned + " is stored, " +
                       outcome.certificate.fingerprint + " is presented";
    } else {
        box.sentence = FaultSentence(outcome, host);
    }
    return box;
}

// No brackets around an IPv6 address: a line that begins with one is a section header to the settings
// reader. The port after the last colon keeps every key apart.
std::string PinKey(const std::string& host, int port) {
    std::string lower;
    for (char ch : host) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower + ":" + std::to_string(port);
}

bool StartsTls(std::uint8_t firstByte) { return firstByte == 0x16 || firstByte == 0x15; }

std::string HandshakeFailureText(HandshakeFault fault, const std::string& libraryReason) {
    switch (fault) {
    case HandshakeFault::NotTls: return "The host does not speak TLS";
    case HandshakeFault::NoCommonVersion: return "No common TLS version";
    case HandshakeFault::Closed: return "The host closed the connection during the TLS handshake";
    case HandshakeFault::Other: break;
    }
    return Capitalized(libraryReason);
}
