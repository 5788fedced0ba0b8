// The TLS link: implicit TLS over a connected socket, what its handshake found, and its maker.
//
// The whole stream is TLS from its first byte (TLS 1.2 or later, the server name sent for names). The
// handshake runs on the socket's notifications; when it ends the link tells LinkSecured with what it
// found, and the certificate is checked against the system's authorities and those of CAFile, and
// against the host's name or IP address. A certificate that does not verify does not fail the
// handshake: the one who reads the link decides, and nothing is read or written until then. Every later
// handshake of the session (a TLS 1.2 renegotiation) must present that same certificate, byte for
// byte: another one ends the session (LinkEnd::CertificateChanged) before any byte after it is read or
// written. A link that has to read before it can write (a renegotiation under way) waits for the
// host's bytes, not for room to write.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/Link.h"

class SocketWatches;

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

// One block of a PEM text: its number in the text (from 1), the DER bytes of a certificate, or what
// is wrong with it.
struct PemBlock {
    int number = 0;
    std::vector<std::uint8_t> der;
    std::string fault;  // empty for a certificate that can be used
};

// The certificate blocks of a PEM text ("-----BEGIN CERTIFICATE-----" to its END line), each decoded;
// blocks of other kinds are passed over, but counted.
std::vector<PemBlock> PemCertificates(const std::string& text);

// The extra trusted authorities (CAFile's), held as the platform's library holds them: made once and
// shared by every link made after.
class TlsAuthorities;
// The authorities of the blocks' certificates; a certificate the library cannot read gets its words
// in its block's fault and is left out.
std::shared_ptr<const TlsAuthorities> MakeAuthorities(std::vector<PemBlock>& blocks);

// What the TLS link is made with.
struct TlsConfig {
    std::string host;  // the name or IP literal connected to, checked against the certificate
    std::shared_ptr<const TlsAuthorities> authorities;  // none without CAFile
};

// A TLS link over the connected socket s, watched by watches, its handshake started; null where the
// link cannot be made, with the reason in why.
std::unique_ptr<Link> MakeTlsLink(int s, SocketWatches& watches, const TlsConfig& config, std::string& why);

// Whether the host's first byte can begin a TLS server's first record: a handshake (0x16) or an alert
// (0x15). Any other byte is no TLS, decided at once, whatever follows it.
bool StartsTls(std::uint8_t firstByte);

// The words for a failed handshake: "The host does not speak TLS", "No common TLS version", "The host
// closed the connection during the TLS handshake", or the library's reason.
enum class HandshakeFault { NotTls, NoCommonVersion, Closed, Other };
std::string HandshakeFailureText(HandshakeFault fault, const std::string& libraryReason);
