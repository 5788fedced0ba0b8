// The TLS link on OpenSSL 3 (Linux): the handshake, the certificate's check and its details, and the
// encrypted stream over the session's socket.
#ifndef _WIN32

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "net/SocketLink.h"
#include "net/Sockets.h"
#include "net/TlsLink.h"

namespace {

// The socket under OpenSSL, read through the link's receive buffer, with what its reads found: the
// host's first byte, the end of its stream and the socket's error, so that a failure is told in words
// and never as the words of "no error".
struct Carrier {
    int fd = NO_SOCKET;
    ReceiveBuffer* fromSocket = nullptr;
    bool started = false;  // a first byte came
    bool notTls = false;   // it cannot begin a TLS record
    bool eof = false;      // the host ended its stream
    int error = 0;         // the socket's error, other than that it cannot give or take bytes now
};

Carrier& CarrierOf(BIO* bio) { return *static_cast<Carrier*>(BIO_get_data(bio)); }

// Through the program's own socket calls, so that a host gone away fails a send instead of raising a
// signal.
int BioWrite(BIO* bio, const char* data, int n) {
    BIO_clear_retry_flags(bio);
    Carrier& c = CarrierOf(bio);
    const int sent = SendSocket(c.fd, data, n);
    if (sent < 0) {
        const int error = SocketError();
        if (WouldBlock(error))
            BIO_set_retry_write(bio);
        else
            c.error = error;
    }
    return sent;
}

// The records are read from the socket in large pieces, and handed to the library as it asks for
// them. The host's first byte decides at once whether it speaks TLS: a telnet host's first bytes would
// otherwise be waited on as the start of a long record.
int BioRead(BIO* bio, char* buffer, int n) {
    BIO_clear_retry_flags(bio);
    Carrier& c = CarrierOf(bio);
    if (c.notTls) return -1;
    const int got = c.fromSocket->Receive(c.fd, buffer, n);
    if (got < 0) {
        const int error = c.fromSocket->Error();
        if (WouldBlock(error))
            BIO_set_retry_read(bio);
        else
            c.error = error;
    } else if (got == 0) {
        c.eof = true;
    } else if (!c.started) {
        c.started = true;
        if (!StartsTls(static_cast<std::uint8_t>(buffer[0]))) {
            c.notTls = true;
            return -1;
        }
    }
    return got;
}

long BioControl(BIO* bio, int command, long, void* pointer) {
    switch (command) {
    case BIO_C_GET_FD: {
        const int fd = CarrierOf(bio).fd;
        if (pointer) *static_cast<int*>(pointer) = fd;
        return fd;
    }
    case BIO_CTRL_EOF: return CarrierOf(bio).eof ? 1 : 0;
    case BIO_CTRL_FLUSH: return 1;
    default: return 0;
    }
}

// Built on the first call and shared by the BIOs of later links. It is not freed, because a BIO
// points to its method for as long as it lives.
BIO_METHOD* SocketMethod() {
    static BIO_METHOD* method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "pelorin socket");
        BIO_meth_set_write(m, BioWrite);
        BIO_meth_set_read(m, BioRead);
        BIO_meth_set_ctrl(m, BioControl);
        return m;
    }();
    return method;
}

std::string BioText(BIO* bio) {
    char* data = nullptr;
    // The bytes of a memory BIO have no terminating zero, so the text is made from the length.
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<std::size_t>(n)) : std::string();
}

// The name as UTF-8, its control characters left as they are: the box escapes what it shows.
std::string NameText(const X509_NAME* name) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB & ~ASN1_STRFLGS_ESC_CTRL);
    return BioText(bio.get());
}

std::string DateText(const ASN1_TIME* time) {
    std::tm tm{};
    // A time that cannot be read shows as a question mark. The date is in GMT and takes 11 of the
    // 16 characters, the terminating zero included.
    if (!ASN1_TIME_to_tm(time, &tm)) return "?";
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

std::string Fingerprint(const X509* cert) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    X509_digest(cert, EVP_sha256(), digest, &n);
    std::string text = "SHA256:";
    char hex[3];
    for (unsigned int i = 0; i < n; ++i) {
        // Two digits and the terminating zero fill hex exactly. The 32 bytes of SHA-256 become 64
        // digits, so the whole text has 71 characters.
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        text += hex;
    }
    return text;
}

std::string AddressEntry(const ASN1_OCTET_STRING* ip) {
    char text[INET6_ADDRSTRLEN] = "";
    const int n = ASN1_STRING_length(ip);
    // The entry holds the raw address bytes: 4 for IPv4, 16 for IPv6. Any other length gives an
    // empty text, and FirstName then goes on to the next entry.
    if (n == 4 || n == 16) inet_ntop(n == 4 ? AF_INET : AF_INET6, ASN1_STRING_get0_data(ip), text, sizeof text);
    return text;
}

// The first name or address of the subject's alternative names, or else its common name.
std::string FirstName(X509* cert) {
    std::string name;
    auto* names = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
    for (int i = 0; names && name.empty() && i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME* g = sk_GENERAL_NAME_value(names, i);
        if (g->type == GEN_DNS)
            name.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(g->d.dNSName)),
                        static_cast<std::size_t>(ASN1_STRING_length(g->d.dNSName)));
        else if (g->type == GEN_IPADD)
            name = AddressEntry(g->d.iPAddress);
    }
    GENERAL_NAMES_free(names);
    if (!name.empty()) return name;
    // The common name whole, with any NUL in it: never cut where a C string would end.
    const X509_NAME* subject = X509_get_subject_name(cert);
    const int at = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    unsigned char* utf8 = nullptr;
    const int n = at < 0 ? -1 : ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, at)));
    if (n >= 0) name.assign(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(n));
    OPENSSL_free(utf8);
    return name;
}

std::vector<unsigned char> DerOf(X509* cert) {
    unsigned char* der = nullptr;
    const int n = i2d_X509(cert, &der);
    std::vector<unsigned char> bytes;
    if (n > 0) bytes.assign(der, der + n);
    OPENSSL_free(der);
    return bytes;
}

PeerCertificate Describe(X509* cert) {
    return PeerCertificate{NameText(X509_get_subject_name(cert)), NameText(X509_get_issuer_name(cert)),
                           DateText(X509_get0_notBefore(cert)), DateText(X509_get0_notAfter(cert)),
                           Fingerprint(cert), FirstName(cert)};
}

// A fault of the chain's check; faults of the time count for the host's own certificate alone.
CertFault FaultOf(int error, int depth) {
    switch (error) {
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT: return CertFault::SelfSigned;
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_UNTRUSTED: return CertFault::UnknownAuthority;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH: return CertFault::WrongName;
    // Depth 0 is the host's own certificate. An expired issuer at depth 1 gives Other, so the user
    // is not told that the host's certificate itself has run out.
    case X509_V_ERR_CERT_HAS_EXPIRED: return depth == 0 ? CertFault::Expired : CertFault::Other;
    case X509_V_ERR_CERT_NOT_YET_VALID: return depth == 0 ? CertFault::NotYetValid : CertFault::Other;
    default: return CertFault::Other;
    }
}

struct Faults {
    CertFault first = CertFault::None;  // the one the sentence is about
    std::string text;
};

// What a link's handshakes found of the host's certificate.
struct PeerCheck {
    Faults faults;                       // of the first handshake
    std::vector<unsigned char> decided;  // the first handshake's certificate, once it ended
    bool changed = false;                // a later handshake presented another one
};

int checkIndex = -1;  // the SSL's slot for its PeerCheck

PeerCheck& CheckOf(X509_STORE_CTX* store) {
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    return *static_cast<PeerCheck*>(SSL_get_ex_data(ssl, checkIndex));
}

// Every fault of the first check is noted and the check goes on, so that the handshake ends and the
// user can be asked; the fault that comes first in CertFault's order is kept.
int NoteFault(int ok, X509_STORE_CTX* store) {
    if (ok) return 1;
    Faults& faults = CheckOf(store).faults;
    const int error = X509_STORE_CTX_get_error(store);
    const CertFault fault = FaultOf(error, X509_STORE_CTX_get_error_depth(store));
    if (faults.first == CertFault::None || fault < faults.first) {
        faults.first = fault;
        faults.text = X509_verify_cert_error_string(error);
    }
    return 1;
}

// The check of each handshake's chain. The first one is checked in full, and its faults are left to
// the user's decision; every later one must present the certificate decided on, byte for byte, or
// its handshake fails here, before the host's Finished and so before any byte after it.
int CheckChain(X509_STORE_CTX* store, void*) {
    PeerCheck& check = CheckOf(store);
    if (check.decided.empty()) {
        X509_verify_cert(store);
        return 1;
    }
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (leaf && DerOf(leaf) == check.decided) return 1;
    check.changed = true;
    X509_STORE_CTX_set_error(store, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

std::string VersionText(const SSL* ssl) {
    switch (SSL_version(ssl)) {
    case TLS1_2_VERSION: return "TLS 1.2";
    case TLS1_3_VERSION: return "TLS 1.3";
    default: return SSL_get_version(ssl);
    }
}

HandshakeFault HandshakeFaultOf(int reason) {
    switch (reason) {
    // A host that answers in plain text has its first bytes read as a TLS record header, which
    // shows up as a wrong version or an impossible length.
    case SSL_R_WRONG_VERSION_NUMBER:
    case SSL_R_PACKET_LENGTH_TOO_LONG:
    case SSL_R_RECORD_LENGTH_MISMATCH:
    case SSL_R_HTTP_REQUEST: return HandshakeFault::NotTls;
    case SSL_R_UNSUPPORTED_PROTOCOL:
    case SSL_R_NO_PROTOCOLS_AVAILABLE:
    case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION: return HandshakeFault::NoCommonVersion;
    default: return HandshakeFault::Other;
    }
}

// The library's words for the error of a call that failed, and the queue emptied.
std::string LibraryText(int result, HandshakeFault& fault) {
    const unsigned long error = ERR_peek_last_error();
    ERR_clear_error();
    if (error == 0) return result == SSL_ERROR_SYSCALL ? "the connection failed" : "TLS error";
    if (ERR_GET_REASON(error) == SSL_R_UNEXPECTED_EOF_WHILE_READING) fault = HandshakeFault::Closed;
    else fault = HandshakeFaultOf(ERR_GET_REASON(error));
    const char* reason = ERR_reason_error_string(error);
    return reason ? reason : "TLS error";
}

}  // namespace

// The extra authorities in a store of their own beside the system's, shared by the links' contexts.
class TlsAuthorities {
public:
    explicit TlsAuthorities(X509_STORE* s) : store(s) {}
    ~TlsAuthorities() { X509_STORE_free(store); }
    TlsAuthorities(const TlsAuthorities&) = delete;
    TlsAuthorities& operator=(const TlsAuthorities&) = delete;

    X509_STORE* store;
};

std::shared_ptr<const TlsAuthorities> MakeAuthorities(std::vector<PemBlock>& blocks) {
    X509_STORE* store = X509_STORE_new();
    if (!store) return nullptr;
    X509_STORE_set_default_paths(store);
    for (PemBlock& block : blocks) {
        if (!block.fault.empty()) continue;
        ERR_clear_error();
        const unsigned char* at = block.der.data();
        X509* cert = d2i_X509(nullptr, &at, static_cast<long>(block.der.size()));
        if (!cert) {
            HandshakeFault ignored = HandshakeFault::Other;
            block.fault = "it is no certificate: " + LibraryText(SSL_ERROR_SSL, ignored);
        } else if (at != block.der.data() + block.der.size()) {
            block.fault = "bytes follow its certificate";
        } else {
            X509_STORE_add_cert(store, cert);
        }
        X509_free(cert);
    }
    ERR_clear_error();
    return std::make_shared<const TlsAuthorities>(store);
}

namespace {

class OpenSslLink : public SocketLink {
public:
    OpenSslLink(int s, SocketWatches& socketWatches, SSL_CTX* context, SSL* session, std::unique_ptr<Carrier> socket)
        : SocketLink(s, socketWatches), ctx(context), ssl(session), carrier(std::move(socket)) {
        carrier->fromSocket = &fromSocket;
        SSL_set_ex_data(ssl, checkIndex, &check);
        watches.WatchWrites(sock, true);  // the hello goes out at the first room to write
    }
    ~OpenSslLink() override {
        *alive = false;
        SSL_free(ssl);
        SSL_CTX_free(ctx);
    }

    int Read(std::uint8_t* buffer, int n) override {
        if (!established || n <= 0 || Ending()) return 0;
        ERR_clear_error();
        const int got = SSL_read(ssl, buffer, n);
        if (got > 0) return got;
        const int error = SSL_get_error(ssl, got);
        if (error == SSL_ERROR_ZERO_RETURN) {
            ended = true;
        } else if (error == SSL_ERROR_WANT_WRITE) {
            readWaitsForWrite = true;
            Rewatch();
        } else if (error != SSL_ERROR_WANT_READ) {
            Broke(error);
        }
        return 0;
    }

    // A write that has to read first (a renegotiation under way) waits for the host's bytes: room to
    // write, which is always there, would only ask again at once.
    int Write(const std::uint8_t* data, int n) override {
        if (!established || Ending()) return -1;
        if (n <= 0) return 0;
        ERR_clear_error();
        const int sent = SSL_write(ssl, data, n);
        if (sent > 0) return sent;
        const int error = SSL_get_error(ssl, sent);
        if (error == SSL_ERROR_WANT_WRITE) return 0;
        if (error == SSL_ERROR_WANT_READ) {
            writeWaitsForRead = true;
            Rewatch();
            return 0;
        }
        Broke(error);
        return -1;
    }

    void WantWrites(bool on) override {
        writesWanted = on;
        if (established) Rewatch();
    }
    void WantReads(bool on) override {
        readsWanted = on;
        Rewatch();
    }

    void Close() override {
        if (established && !Ending()) SSL_shutdown(ssl);  // the close notice, sent if it fits
        SocketLink::Close();
    }

    // Decrypted bytes the library keeps, or records read ahead from the socket; not while a read
    // waits for room to write, which only the socket's room moves on.
    bool Buffered() const override {
        return established && !Ending() && !readWaitsForWrite && (SSL_pending(ssl) > 0 || fromSocket.Holds());
    }

    // Until the handshake ends every notification moves it on. A read notification is one read of the
    // session; what is left in the library or the buffer after it is Buffered, and read at the next.
    // The one told may close the link, so nothing of the link is touched after a telling unless it is
    // still alive.
    void SocketEvent(LinkEvents& to, int event, int error) override {
        if (error != 0) {
            TellSocketEvent(to, event, error);
            return;
        }
        if (!established) {
            Handshake(to);
            return;
        }
        if (Ending()) {
            TellEnd(to);
            return;
        }
        if (event == SN_CLOSE) {
            TellSocketEvent(to, event, error);
            return;
        }
        // The host's bytes are read before a waiting write is tried again: the library takes the
        // stream's records only in a read, and a renegotiation's in either.
        const std::shared_ptr<bool> live = alive;
        bool readable = event == SN_READ;
        if (event == SN_WRITE && readWaitsForWrite) {
            readWaitsForWrite = false;
            readable = true;
        }
        if (readable && readsWanted) {
            to.LinkReadable();
            if (!*live) return;
        }
        if (!Ending() && (event == SN_WRITE || (readable && writeWaitsForRead))) {
            writeWaitsForRead = false;
            Rewatch();
            to.LinkWritable();
            if (!*live) return;
        }
        Rewatch();
        TellEnd(to);
    }

private:
    void Handshake(LinkEvents& to) {
        ERR_clear_error();
        const int result = SSL_connect(ssl);
        if (result == 1) {
            established = true;
            TlsOutcome outcome = Outcome();
            Rewatch();
            to.LinkSecured(outcome);
            return;
        }
        const int error = SSL_get_error(ssl, result);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            watches.WatchWrites(sock, error == SSL_ERROR_WANT_WRITE);
            return;
        }
        if (carrier->error != 0 && IsReset(carrier->error)) {
            to.LinkEnded({LinkEnd::Reset});
            return;
        }
        to.LinkEnded({LinkEnd::TlsFailed, 0, HandshakeFailure(error)});
    }

    std::string HandshakeFailure(int error) {
        HandshakeFault fault = HandshakeFault::Other;
        std::string words = LibraryText(error, fault);
        if (carrier->notTls) return HandshakeFailureText(HandshakeFault::NotTls, words);
        if (carrier->eof) return HandshakeFailureText(HandshakeFault::Closed, words);
        if (carrier->error != 0) words = SocketErrorText(carrier->error);
        return HandshakeFailureText(fault, words);
    }

    // A failed read or write of the stream. A host that ended its stream without a close notice
    // closed the session, as a plain one does; a changed certificate is told as such.
    void Broke(int error) {
        HandshakeFault fault = HandshakeFault::Other;
        std::string words = LibraryText(error, fault);
        if (check.changed) return;
        if (carrier->eof) {
            ended = true;
            return;
        }
        if (carrier->error != 0) words = SocketErrorText(carrier->error);
        failure = HandshakeFailureText(HandshakeFault::Other, words);
    }

    bool Ending() const { return check.changed || !failure.empty() || ended; }

    // Reads are watched while wanted or while a write waits for them; writes while the session has
    // bytes waiting that the library can take, while a read waits for room, and while an end is still
    // to be told, so that its notification comes at once.
    void Rewatch() {
        watches.WatchReads(sock, readsWanted || writeWaitsForRead);
        if (established) watches.WatchWrites(sock, (writesWanted && !writeWaitsForRead) || readWaitsForWrite || Ending());
    }

    TlsOutcome Outcome() {
        TlsOutcome o;
        o.version = VersionText(ssl);
        o.cipher = SSL_CIPHER_standard_name(SSL_get_current_cipher(ssl));
        o.fault = check.faults.first;
        o.faultText = check.faults.text;
        if (X509* cert = SSL_get0_peer_certificate(ssl)) {
            o.certificate = Describe(cert);
            check.decided = DerOf(cert);
        } else if (o.fault == CertFault::None) {
            o.fault = CertFault::Other;
            o.faultText = "no certificate";
        }
        return o;
    }

    // Another certificate ends the session; so does the host's close notice, and a failure of the
    // stream breaks it.
    void TellEnd(LinkEvents& to) {
        if (check.changed) {
            watches.Forget(sock);
            to.LinkEnded({LinkEnd::CertificateChanged});
        } else if (!failure.empty()) {
            to.LinkEnded({LinkEnd::TlsFailed, 0, failure});  // a copy: the one told may close the link
        } else if (ended) {
            watches.Forget(sock);
            to.LinkEnded({LinkEnd::Closed});
        }
    }

    SSL_CTX* ctx;
    SSL* ssl;
    std::unique_ptr<Carrier> carrier;
    PeerCheck check;
    bool established = false;
    bool readsWanted = true;
    bool writesWanted = false;
    bool writeWaitsForRead = false;  // the library must read before it can write
    bool readWaitsForWrite = false;  // the library must write before it can read
    bool ended = false;
    std::string failure;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace

// The system's authorities, with CAFile's when there are any. Each handshake's chain goes to
// CheckChain, and a later handshake's failure there ends it: hence SSL_VERIFY_PEER.
std::unique_ptr<Link> MakeTlsLink(int s, SocketWatches& watches, const TlsConfig& config, std::string& why) {
    if (checkIndex < 0) checkIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL* ssl = nullptr;
    auto carrier = std::make_unique<Carrier>();
    carrier->fd = s;
    BIO* bio = ctx ? BIO_new(SocketMethod()) : nullptr;
    if (bio) {
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        if (config.authorities)
            SSL_CTX_set1_cert_store(ctx, config.authorities->store);
        else
            SSL_CTX_set_default_verify_paths(ctx);
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, NoteFault);
        SSL_CTX_set_cert_verify_callback(ctx, CheckChain, nullptr);
        SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        ssl = SSL_new(ctx);
    }
    if (!ssl) {
        HandshakeFault ignored = HandshakeFault::Other;
        why = HandshakeFailureText(HandshakeFault::Other, LibraryText(SSL_ERROR_SSL, ignored));
        BIO_free(bio);
        SSL_CTX_free(ctx);
        return nullptr;
    }
    BIO_set_data(bio, carrier.get());
    BIO_set_init(bio, 1);
    SSL_set_bio(ssl, bio, bio);
    SocketAddress numeric;
    if (NumericAddress(config.host, 0, numeric)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), config.host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl, config.host.c_str());
        SSL_set1_host(ssl, config.host.c_str());
    }
    return std::make_unique<OpenSslLink>(s, watches, ctx, ssl, std::move(carrier));
}

#endif
