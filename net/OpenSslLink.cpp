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

#include "net/SocketEvents.h"
#include "net/SocketLink.h"
#include "net/Sockets.h"
#include "net/TlsLink.h"

namespace {

// The socket under OpenSSL through the program's own socket calls, so that a host gone away fails a
// send instead of raising a signal.
int BioWrite(BIO* bio, const char* data, int n) {
    // A BIO keeps its retry flags from call to call, so they are cleared first: one left from an
    // earlier full socket would make a real failure look like a wait.
    BIO_clear_retry_flags(bio);
    const int sent = SendSocket(static_cast<int>(BIO_get_fd(bio, nullptr)), data, n);
    if (sent < 0 && WouldBlock(SocketError())) BIO_set_retry_write(bio);
    return sent;
}

int BioRead(BIO* bio, char* buffer, int n) {
    BIO_clear_retry_flags(bio);
    const int got = RecvSocket(static_cast<int>(BIO_get_fd(bio, nullptr)), buffer, n);
    // Only a read that would block is flagged for a retry. A result of 0, the host's end, goes up
    // unflagged, so SSL_get_error does not report it as a wait for more.
    if (got < 0 && WouldBlock(SocketError())) BIO_set_retry_read(bio);
    return got;
}

// Answers the control commands the link needs; 0 tells OpenSSL that any other command is not
// supported.
long BioControl(BIO* bio, int command, long number, void* pointer) {
    switch (command) {
    // BIO_set_fd arrives here with the close flag in number and a pointer to the descriptor. The
    // descriptor itself is kept, as a number, in the BIO's data pointer, so there is nothing to
    // allocate or free. OpenSSL refuses to read or write through a BIO whose init flag is not set.
    case BIO_C_SET_FD:
        BIO_set_init(bio, 1);
        BIO_set_shutdown(bio, number != 0);
        BIO_set_data(bio, reinterpret_cast<void*>(static_cast<long>(*static_cast<int*>(pointer))));
        return 1;
    case BIO_C_GET_FD: {
        const int fd = static_cast<int>(reinterpret_cast<long>(BIO_get_data(bio)));
        if (pointer) *static_cast<int*>(pointer) = fd;
        return fd;
    }
    // OpenSSL flushes while it shakes hands and goes on only when that succeeds, so the answer is
    // 1 although nothing is buffered here.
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

std::string NameText(const X509_NAME* name) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    // With the escape of high bytes taken out of the flags, letters beyond ASCII come out as UTF-8
    // instead of backslash codes.
    X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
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
    // The decoded list belongs to this function and is null when the certificate has no
    // alternative names; the loop's condition and GENERAL_NAMES_free both accept null.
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
    char common[256] = "";
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, common, sizeof common);
    return common;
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

int verifyIndex = -1;  // the SSL's slot for its Faults

// Every fault of the check is noted and the check goes on, so that the handshake ends and the user
// can be asked; the fault that comes first in CertFault's order is kept.
int NoteFault(int ok, X509_STORE_CTX* store) {
    if (ok) return 1;
    // OpenSSL hands the callback only the store context; the SSL is found through it, and the
    // link's Faults through the slot that the OpenSslLink constructor filled.
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* faults = static_cast<Faults*>(SSL_get_ex_data(ssl, verifyIndex));
    const int error = X509_STORE_CTX_get_error(store);
    const CertFault fault = FaultOf(error, X509_STORE_CTX_get_error_depth(store));
    // The comparison goes by the order of the enumerators, so reordering CertFault changes which
    // fault the user reads about. Of two equal faults the first one noted stays, with its text.
    if (faults->first == CertFault::None || fault < faults->first) {
        faults->first = fault;
        faults->text = X509_verify_cert_error_string(error);
    }
    // A result of 0 would stop the check at this fault, and a later one that ranks before it would
    // go unnoticed.
    return 1;
}

void AddAuthorities(SSL_CTX* ctx, const std::string& pem) {
    if (pem.empty()) return;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    // The store takes a reference of its own, so the one from reading is released at once. Reading
    // ends at the first null, be it the end of the text or a block that does not parse;
    // certificates read before it stay in the store.
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, cert);
        X509_free(cert);
    }
    ERR_clear_error();  // the end of the text reads as an error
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
std::string FailureText(int result, bool handshake) {
    // Here result is the code from SSL_get_error, not the return value of the call. The queue has
    // to be emptied afterwards, because SSL_get_error also looks at it and an old entry would
    // spoil the verdict on the next call.
    const unsigned long error = ERR_peek_last_error();
    std::string words;
    HandshakeFault fault = HandshakeFault::Other;
    if (error != 0) {
        const char* reason = ERR_reason_error_string(error);
        words = reason ? reason : "TLS error";
        fault = HandshakeFaultOf(ERR_GET_REASON(error));
    } else {
        words = result == SSL_ERROR_SYSCALL ? SocketErrorText(SocketError()) : "TLS error";
    }
    ERR_clear_error();
    return handshake ? HandshakeFailureText(fault, words) : HandshakeFailureText(HandshakeFault::Other, words);
}

// The link owns the context and the session. Its life has two phases: until established is set,
// socket events drive Handshake; afterwards they drive the reads and writes of the stream. Read
// only records an end or a failure, and SocketEvent tells it once the reader has returned.
class OpenSslLink : public SocketLink {
public:
    OpenSslLink(int s, SSL_CTX* context, SSL* session) : SocketLink(s), ctx(context), ssl(session) {
        // The session keeps the address of the member faults, so the link must stay where it was
        // built.
        SSL_set_ex_data(ssl, verifyIndex, &faults);
        WatchWrites(sock, true);  // the hello goes out at the first room to write
    }
    // Clearing alive tells a SocketEvent still running further up the stack that the link is gone.
    // SSL_free releases the BIO as well but leaves the socket open.
    ~OpenSslLink() override {
        *alive = false;
        SSL_free(ssl);
        SSL_CTX_free(ctx);
    }

    int Read(std::uint8_t* buffer, int n) override {
        if (!established || n <= 0) return 0;
        // A result of 0 means nothing to read now, the end or a failure; ended and failure hold
        // the difference for TellEnd.
        const int got = SSL_read(ssl, buffer, n);
        if (got > 0) return got;
        const int error = SSL_get_error(ssl, got);
        if (error == SSL_ERROR_ZERO_RETURN) {
            ended = true;
        } else if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
            failure = FailureText(error, false);
        }
        return 0;
    }

    int Write(const std::uint8_t* data, int n) override {
        if (!established || !failure.empty()) return -1;
        if (n <= 0) return 0;
        // After a result of 0 the caller must offer the same bytes again, and no fewer, since
        // OpenSSL may already have made a record of them. They may lie at another address, and
        // fewer than n may be taken: MakeTlsLink sets the modes for both.
        const int sent = SSL_write(ssl, data, n);
        if (sent > 0) return sent;
        const int error = SSL_get_error(ssl, sent);
        if (error == SSL_ERROR_WANT_WRITE || error == SSL_ERROR_WANT_READ) return 0;
        failure = FailureText(error, false);
        return -1;
    }

    void WantWrites(bool on) override {
        // Until the handshake ends the watch for writes is Handshake's own, and a request from
        // outside is ignored.
        if (established) WatchWrites(sock, on);
    }
    void WantReads(bool on) override {
        // Pausing the socket does not hold back bytes that are already decrypted, so the loop in
        // SocketEvent looks at this flag too.
        readsWanted = on;
        SocketLink::WantReads(on);
    }

    void Close() override {
        // OpenSSL forbids a shutdown after a fatal error, hence the test of failure. The host's
        // own notice is not waited for.
        if (established && failure.empty()) SSL_shutdown(ssl);  // the close notice, sent if it fits
        SocketLink::Close();
    }

    // Until the handshake ends every notification moves it on. The one told may close the link, so
    // nothing of the link is touched after a telling unless it is still alive.
    void SocketEvent(LinkEvents& to, int event, int error) override {
        // A close during the handshake is not passed on here: it goes to SSL_connect, which meets
        // the end itself and yields the reason.
        if (error != 0 || (established && event == SN_CLOSE)) {
            TellSocketEvent(to, event, error);
            return;
        }
        if (!established) {
            Handshake(to);
            return;
        }
        if (event == SN_WRITE) {
            to.LinkWritable();
            return;
        }
        // The copy keeps the flag itself in memory when LinkReadable destroys the link.
        const std::shared_ptr<bool> live = alive;
        to.LinkReadable();
        // Bytes decrypted and kept by the library are no longer waiting on the socket.
        while (*live && readsWanted && failure.empty() && !ended && SSL_pending(ssl) > 0) to.LinkReadable();
        if (*live) TellEnd(to);
    }

private:
    void Handshake(LinkEvents& to) {
        const int result = SSL_connect(ssl);
        if (result == 1) {
            // Set before the telling, so that the one told can write at once.
            established = true;
            WatchWrites(sock, false);
            TlsOutcome outcome = Outcome();
            to.LinkSecured(outcome);
            return;
        }
        const int error = SSL_get_error(ssl, result);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            // Writes are watched only while OpenSSL waits for room; each later event calls
            // SSL_connect again, which resumes where it stopped.
            WatchWrites(sock, error == SSL_ERROR_WANT_WRITE);
            return;
        }
        const std::string why = FailureText(error, true);
        to.LinkTlsFailed(why);
    }

    TlsOutcome Outcome() {
        TlsOutcome o;
        o.version = VersionText(ssl);
        o.cipher = SSL_CIPHER_standard_name(SSL_get_current_cipher(ssl));
        o.fault = faults.first;
        o.faultText = faults.text;
        if (X509* cert = SSL_get1_peer_certificate(ssl)) {
            o.certificate = Describe(cert);
            // SSL_get1_peer_certificate hands over a reference, which must be released here.
            X509_free(cert);
        } else if (o.fault == CertFault::None) {
            o.fault = CertFault::Other;
            o.faultText = "no certificate";
        }
        return o;
    }

    // The host's close notice ends the session; a failure of the stream breaks it.
    void TellEnd(LinkEvents& to) {
        if (!failure.empty()) {
            // The text is copied because the one told may destroy the link, and failure with it.
            const std::string why = failure;
            to.LinkTlsFailed(why);
        } else if (ended) {
            ForgetSocket(sock);
            to.LinkClosed();
        }
    }

    SSL_CTX* ctx;
    SSL* ssl;
    Faults faults;
    bool established = false;
    bool readsWanted = true;
    bool ended = false;
    std::string failure;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace

// On failure the result is null, why holds the reason and the socket is left open for the caller.
// On success the link owns the context and the session.
std::unique_ptr<Link> MakeTlsLink(int s, const TlsConfig& config, std::string& why) {
    if (verifyIndex < 0) verifyIndex = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    SSL* ssl = nullptr;
    BIO* bio = ctx ? BIO_new(SocketMethod()) : nullptr;
    if (bio) {
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        SSL_CTX_set_default_verify_paths(ctx);
        AddAuthorities(ctx, config.authoritiesPem);
        // With SSL_VERIFY_NONE a client still checks the chain and calls NoteFault, but no fault
        // ends the handshake. The verdict reaches the user through Outcome.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, NoteFault);
        SSL_CTX_set_mode(ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
        ssl = SSL_new(ctx);
    }
    // Reached with ssl null whichever of the three objects could not be made; both free calls
    // accept null.
    if (!ssl) {
        why = FailureText(SSL_ERROR_SSL, false);
        BIO_free(bio);
        SSL_CTX_free(ctx);
        return nullptr;
    }
    BIO_set_fd(bio, s, BIO_NOCLOSE);
    // The session takes over the BIO, one reference serving both directions, so it is not freed
    // here.
    SSL_set_bio(ssl, bio, bio);
    SocketAddress numeric;
    // An address is checked against the certificate's IP entries and is not sent as the server
    // name, which TLS allows for host names only.
    if (NumericAddress(config.host, 0, numeric)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), config.host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl, config.host.c_str());
        SSL_set1_host(ssl, config.host.c_str());
    }
    return std::make_unique<OpenSslLink>(s, ctx, ssl);
}

#endif
