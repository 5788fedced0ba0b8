// The decision on a TLS host's certificate, and the sentences of the certificate box.
#include "net/TrustDecision.h"

#include <cctype>

TrustQuestion QuestionFor(const TlsOutcome& outcome, const std::string& pinned) {
    if (!pinned.empty()) return pinned == outcome.certificate.fingerprint ? TrustQuestion::None : TrustQuestion::Changed;
    return outcome.fault == CertFault::None ? TrustQuestion::None : TrustQuestion::Unverified;
}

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
    if (!words.empty()) words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    return words;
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

std::string FaultSentence(const TlsOutcome& o, const std::string& host) {
    const PeerCertificate& c = o.certificate;
    switch (o.fault) {
    case CertFault::None: return "The certificate verified";
    case CertFault::SelfSigned: return "The certificate is signed by itself, not by a trusted authority";
    case CertFault::UnknownAuthority: return "No trusted authority signed this certificate";
    case CertFault::WrongName: return WrongNameSentence(c.name, host);
    case CertFault::Expired: return "The certificate expired on " + c.notAfter;
    case CertFault::NotYetValid: return "The certificate is not valid before " + c.notBefore;
    case CertFault::Other: break;
    }
    return "The certificate does not verify: " + Capitalized(o.faultText);
}

std::string Details(const PeerCertificate& c) {
    return "Subject: " + c.subject + "\nIssuer: " + c.issuer + "\nValid from " + c.notBefore + " to " + c.notAfter +
           "\nSHA-256 fingerprint: " + c.fingerprint;
}

}  // namespace

TrustBox BoxFor(TrustQuestion question, const TlsOutcome& outcome, const std::string& host, const std::string& pinned) {
    TrustBox box;
    box.details = Details(outcome.certificate);
    if (question == TrustQuestion::Changed) {
        box.changed = true;
        box.sentence = "The certificate of " + host + " has changed: " + pinned + " is stored, " +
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

std::string HandshakeFailureText(HandshakeFault fault, const std::string& libraryReason) {
    switch (fault) {
    case HandshakeFault::NotTls: return "The host does not speak TLS";
    case HandshakeFault::NoCommonVersion: return "No common TLS version";
    case HandshakeFault::Other: break;
    }
    return Capitalized(libraryReason);
}
