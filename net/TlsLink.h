// The TLS link: implicit TLS over a connected socket, what its handshake found, and its maker.
//
// The whole stream is TLS from its first byte (TLS 1.2 or later, the server name sent for names). The
// handshake runs on the socket's notifications; when it ends the link tells LinkSecured with what it
// found, and the certificate is checked against the system's authorities and those of CAFile, and
// against the host's name or IP address. A certificate that does not verify does not fail the
// handshake: the one who reads the link decides, and nothing is read or written until then.
#pragma once

#include <memory>
#include <string>

#include "net/Link.h"

// What fails the check of a certificate, in the order the sentence about it is chosen.
enum class CertFault {
    None,
    SelfSigned,        // no authority signed it but itself
    UnknownAuthority,  // no trusted authority signed it
    WrongName,         // it is for another name or address
    Expired,
    NotYetValid,
    Other,  // any other fault: the library's words stand in the reason
};

struct PeerCertificate {
    std::string subject;
    std::string issuer;
    std::string notBefore;    // "2026-11-30"
    std::string notAfter;
    std::string fingerprint;  // "SHA256:" and 64 lower-case hexadecimal digits
    std::string name;         // the first name (or address) it is for, for the sentence of a wrong name
};

struct TlsOutcome {
    std::string version;  // "TLS 1.3"
    std::string cipher;   // "TLS_AES_256_GCM_SHA384"
    CertFault fault = CertFault::None;
    std::string faultText;  // the library's words for the fault
    PeerCertificate certificate;
};

// What the TLS link is made with.
struct TlsConfig {
    std::string host;            // the name or IP literal connected to, checked against the certificate
    std::string authoritiesPem;  // PEM certificates of extra trusted authorities (CAFile's text)
};

// A TLS link over the connected socket s, its handshake started; null where the link cannot be made,
// with the reason in why.
std::unique_ptr<Link> MakeTlsLink(int s, const TlsConfig& config, std::string& why);

// The words for a failed handshake: "The host does not speak TLS", "No common TLS version", or the
// library's reason.
enum class HandshakeFault { NotTls, NoCommonVersion, Other };
std::string HandshakeFailureText(HandshakeFault fault, const std::string& libraryReason);
