// The loopback TLS host of the tests and its authority, made with OpenSSL.
#include "tests/support/TlsTestHost.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "net/Sockets.h"
#include "tests/support/Loopback.h"

namespace {

// Makes one P-256 authority per process and, for each host, a fresh key and certificate signed by
// that authority or by itself, then serves loopback connections from a single thread. The
// constructor completes the certificate, the context and the listener before it starts the thread,
// which uses the last two. The thread writes received and handshake without a lock, so their
// accessors join it before they read; finished is atomic and can be polled while the host runs.
EVP_PKEY* NewKey() { return EVP_EC_gen("P-256"); }

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX v3;
    X509V3_set_ctx(&v3, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value.c_str());
    if (!ext) throw std::runtime_error("extension " + value);
    X509_add_ext(cert, ext, -1);
    // X509_add_ext stored a copy, so this one is still ours to free.
    X509_EXTENSION_free(ext);
}

// The result has no issuer, extensions or signature yet: the caller adds them in that order and
// owns the certificate. Days count from now, so -1 and 30 mean valid since yesterday and for 30
// days more.
X509* NewCertificate(EVP_PKEY* key, const std::string& commonName, long fromDays, long toDays) {
    static long serial = 1;
    X509* cert = X509_new();
    // The field counts from zero: 2 is X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), fromDays * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(cert), toDays * 86400L);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()), -1,
                               -1, 0);
    return cert;
}

struct Authority {
    EVP_PKEY* key;
    X509* cert;
    std::string pem;
};

// A local static is initialised once even when several threads call first; the key and certificate
// then live until the process ends.
const Authority& TheAuthority() {
    static const Authority authority = [] {
        Authority a{NewKey(), nullptr, {}};
        a.cert = NewCertificate(a.key, "pelorin test authority", -1, 365);
        X509_set_issuer_name(a.cert, X509_get_subject_name(a.cert));
        AddExtension(a.cert, a.cert, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(a.cert, a.cert, NID_key_usage, "critical,keyCertSign,cRLSign");
        X509_sign(a.cert, a.key, EVP_sha256());
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, a.cert);
        char* data = nullptr;
        // data points into the BIO's own memory and has no terminating zero, hence the copy by
        // length before BIO_free.
        const long n = BIO_get_mem_data(bio, &data);
        a.pem.assign(data, static_cast<std::size_t>(n));
        BIO_free(bio);
        return a;
    }();
    return authority;
}

std::string Hex(const unsigned char* bytes, unsigned n) {
    std::string text;
    char two[3];
    for (unsigned i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        text += two;
    }
    return text;
}

}  // namespace

std::string TestAuthorityPem() { return TheAuthority().pem; }

TlsTestHost::TlsTestHost(const CertRecipe& recipe, std::string greetingBytes, std::string untilBytes, bool plainHost,
                         int count)
    : greeting(std::move(greetingBytes)), until(std::move(untilBytes)), plain(plainHost), connections(count) {
    const Authority& authority = TheAuthority();
    EVP_PKEY* key = NewKey();
    X509* cert = NewCertificate(key, recipe.names.empty() ? "host" : recipe.names[0], recipe.fromDays, recipe.toDays);
    std::string alt;
    for (const std::string& n : recipe.names) alt += (alt.empty() ? "DNS:" : ",DNS:") + n;
    for (const std::string& a : recipe.addresses) alt += (alt.empty() ? "IP:" : ",IP:") + a;
    X509* issuer = recipe.selfSigned ? cert : authority.cert;
    X509_set_issuer_name(cert, X509_get_subject_name(issuer));
    if (!alt.empty()) AddExtension(cert, issuer, NID_subject_alt_name, alt);
    // Signing comes after every change to the certificate, and the fingerprint after signing,
    // since the digest covers the signature too.
    X509_sign(cert, recipe.selfSigned ? key : authority.key, EVP_sha256());
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    X509_digest(cert, EVP_sha256(), digest, &n);
    fingerprint = "SHA256:" + Hex(digest, n);
    std::tm tm{};
    ASN1_TIME_to_tm(X509_get0_notAfter(cert), &tm);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
    notAfter = date;
    SSL_CTX* server = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(server, cert);
    SSL_CTX_use_PrivateKey(server, key);
    // The context holds references of its own to both.
    X509_free(cert);
    EVP_PKEY_free(key);
    ctx = server;
    std::signal(SIGPIPE, SIG_IGN);  // the host's library writes to a socket the client may have closed
    listener = ListenLoopback(port);
    thread = std::thread([this] { Serve(); });
}

TlsTestHost::~TlsTestHost() {
    // The thread uses the listener and the context, so it must end before they are released.
    if (thread.joinable()) thread.join();
    CloseSocket(listener);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx));
}

std::string TlsTestHost::Received() {
    if (thread.joinable()) thread.join();
    return received;
}

bool TlsTestHost::HandshakeDone() {
    if (thread.joinable()) thread.join();
    return handshake;
}

void TlsTestHost::Serve() {
    for (int i = 0; i < connections; ++i) ServeOne();
    finished = true;
}

// Blocking reads with a time limit of their own, so that a client that never answers ends the wait.
void TlsTestHost::ServeOne() {
    // Bytes of earlier connections stay in received; searching from here keeps their `until` from
    // ending this one.
    const std::size_t before = received.size();
    const int s = AcceptConnection(listener, 20000);
    if (s == NO_SOCKET) return;
    // Four seconds for each read, not for the whole connection.
    timeval limit{4, 0};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    auto read = [this, before] { return !until.empty() && received.find(until, before) != std::string::npos; };
    char buffer[4096];
    if (plain) {
        SendAllBytes(s, greeting);
        while (!read()) {
            const long got = recv(s, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            received.append(buffer, static_cast<std::size_t>(got));
        }
        CloseSocket(s);
        return;
    }
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx));
    SSL_set_fd(ssl, s);
    handshake = false;
    if (SSL_accept(ssl) == 1) {
        handshake = true;
        SSL_write(ssl, greeting.data(), static_cast<int>(greeting.size()));
        while (!read()) {
            const int got = SSL_read(ssl, buffer, sizeof buffer);
            if (got <= 0) break;
            received.append(buffer, static_cast<std::size_t>(got));
        }
        SSL_shutdown(ssl);
    }
    // OpenSSL's error queue belongs to the thread, so a failed connection's errors would otherwise
    // be there for the next.
    ERR_clear_error();
    SSL_free(ssl);
    CloseSocket(s);
}
