// The loopback TLS host of the tests and its authority, made with OpenSSL.
#include "tests/support/TlsTestHost.h"

#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "net/Sockets.h"
#include "tests/support/Loopback.h"

namespace {

// The curve is bound to Sign, whose 32-byte test holds for P-256 alone. The caller owns the key.
EVP_PKEY* NewKey() { return EVP_EC_gen("P-256"); }

// The value is in OpenSSL's configuration syntax, where a leading "critical," marks the extension
// critical. Call this before Sign, since the signature covers the extensions. The certificate
// takes a copy, so the extension made here is freed.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX v3;
    X509V3_set_ctx(&v3, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &v3, nid, value.c_str());
    if (!ext) throw std::runtime_error("extension " + value);
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Gives an unsigned certificate without an issuer: the caller sets the issuer's name, adds the
// extensions and signs last. The days count from now, so -1 puts the start 86400 seconds back and
// the certificate is already valid. The static serial gives each certificate of the process its
// own number.
X509* NewCertificate(EVP_PKEY* key, const std::string& commonName, long fromDays, long toDays) {
    static long serial = 1;
    X509* cert = X509_new();
    // Versions count from zero: 2 means X.509 v3, the version that has extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
    X509_gmtime_adj(X509_getm_notBefore(cert), fromDays * 86400L);
    X509_gmtime_adj(X509_getm_notAfter(cert), toDays * 86400L);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    // The length is passed instead of -1, so a NUL inside the name is kept:
    // "localhost\0.evil.example" goes in with all its 23 bytes.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.data()),
                               static_cast<int>(commonName.size()), -1, 0);
    return cert;
}

// Signs the certificate, again until both numbers of its signature take the curve's 32 bytes whole.
// Wine's crypt32 fails a signature whose r or s is shorter (about one signature in 120): a certificate
// of such a signature, or of an authority with one, is "not signature valid" under wine (chain status
// 0x00000008) however good it is.
void Sign(X509* cert, EVP_PKEY* key) {
    constexpr int WHOLE = 32;  // P-256
    for (;;) {
        // ECDSA draws a fresh random number for each signature, so another round gives other r and
        // s.
        X509_sign(cert, key, EVP_sha256());
        const ASN1_BIT_STRING* signature = nullptr;
        X509_get0_signature(&signature, nullptr, cert);
        // Decoding moves the pointer it is given, so it works on this local one.
        const unsigned char* der = ASN1_STRING_get0_data(signature);
        ECDSA_SIG* numbers = d2i_ECDSA_SIG(nullptr, &der, ASN1_STRING_length(signature));
        if (!numbers) throw std::runtime_error("the signature does not decode");
        // BN_num_bytes leaves out leading zero bytes: an r whose top byte is zero counts 31 at
        // most and sends the loop round again.
        const bool whole =
            BN_num_bytes(ECDSA_SIG_get0_r(numbers)) == WHOLE && BN_num_bytes(ECDSA_SIG_get0_s(numbers)) == WHOLE;
        ECDSA_SIG_free(numbers);
        if (whole) return;
    }
}

struct Authority {
    EVP_PKEY* key;
    X509* cert;
    std::string pem;
};

// The static is set up once, even when threads race for it, and its key and certificate live until
// the process ends. Every host therefore chains to the one certificate that TestAuthorityPem gives
// out.
const Authority& TheAuthority() {
    static const Authority authority = [] {
        Authority a{NewKey(), nullptr, {}};
        a.cert = NewCertificate(a.key, "pelorin test authority", -1, 365);
        X509_set_issuer_name(a.cert, X509_get_subject_name(a.cert));
        AddExtension(a.cert, a.cert, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(a.cert, a.cert, NID_key_usage, "critical,keyCertSign,cRLSign");
        Sign(a.cert, a.key);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, a.cert);
        char* data = nullptr;
        // The data still belongs to the BIO, so it is copied into pem before the BIO is freed.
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

// The host's certificate as the recipe says, for its key.
X509* MakeCertificate(const CertRecipe& recipe, EVP_PKEY* key) {
    const Authority& authority = TheAuthority();
    const std::string common = !recipe.commonName.empty() ? recipe.commonName : recipe.names.empty() ? "host" : recipe.names[0];
    X509* cert = NewCertificate(key, common, recipe.fromDays, recipe.toDays);
    std::string alt;
    for (const std::string& n : recipe.names) alt += (alt.empty() ? "DNS:" : ",DNS:") + n;
    for (const std::string& a : recipe.addresses) alt += (alt.empty() ? "IP:" : ",IP:") + a;
    X509* issuer = recipe.selfSigned ? cert : authority.cert;
    X509_set_issuer_name(cert, X509_get_subject_name(issuer));
    // Without names and addresses the extension is left out altogether, which leaves the common
    // name as the certificate's only name.
    if (!alt.empty()) AddExtension(cert, issuer, NID_subject_alt_name, alt);
    Sign(cert, recipe.selfSigned ? key : authority.key);
    return cert;
}

// Splits the milliseconds for timeval: 4000 gives 4 s and 0 µs, 200 gives 0 s and 200000 µs. A
// read that runs out of time fails instead of blocking on.
void SetReadLimit(int s, long ms) {
    timeval limit{ms / 1000, static_cast<suseconds_t>(ms % 1000 * 1000)};
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

constexpr long READ_LIMIT_MS = 4000;

}  // namespace

std::string TestAuthorityPem() { return TheAuthority().pem; }

// The certificate, the context and the listener are all ready before the thread starts, because
// Serve uses them without a lock. Fingerprint and NotAfter are settled here too and can be read
// while the host serves.
TlsTestHost::TlsTestHost(const CertRecipe& recipe, std::string greetingBytes, std::string untilBytes, HostPlay hostPlay,
                         int count)
    : greeting(std::move(greetingBytes)), until(std::move(untilBytes)), play(hostPlay), connections(count) {
    EVP_PKEY* key = NewKey();
    X509* cert = MakeCertificate(recipe, key);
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
    SSL_CTX_set_session_cache_mode(server, SSL_SESS_CACHE_OFF);
    // The context holds references of its own to the certificate and key, so these are given up
    // here.
    X509_free(cert);
    EVP_PKEY_free(key);
    ctx = server;
    if (play == HostPlay::Renegotiate) {
        CertRecipe another = recipe;
        another.selfSigned = true;
        EVP_PKEY* anotherKey = NewKey();
        other = MakeCertificate(another, anotherKey);
        otherKey = anotherKey;
    }
    std::signal(SIGPIPE, SIG_IGN);  // the host's library writes to a socket the client may have closed
    listener = ListenLoopback(port);
    thread = std::thread([this] { Serve(); });
}

TlsTestHost::~TlsTestHost() {
    // Set before the join, or a stalled host would sit out the rest of its wait in Converse. The
    // join comes before the frees because the thread uses the listener, the context and the other
    // certificate.
    released = true;
    if (thread.joinable()) thread.join();
    CloseSocket(listener);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx));
    X509_free(static_cast<X509*>(other));
    EVP_PKEY_free(static_cast<EVP_PKEY*>(otherKey));
}

// The thread appends to received without a lock, so the join is what makes it readable here. A
// later call finds nothing to join and returns the same bytes.
std::string TlsTestHost::Received() {
    if (thread.joinable()) thread.join();
    return received;
}

bool TlsTestHost::HandshakeDone() {
    if (thread.joinable()) thread.join();
    return handshake;
}

int TlsTestHost::Renegotiations() {
    if (thread.joinable()) thread.join();
    return renegotiations;
}

void TlsTestHost::Release() { released = true; }

void TlsTestHost::Serve() {
    for (int i = 0; i < connections; ++i) ServeOne();
    finished = true;
}

// Blocking reads with a time limit of their own, so that a client that never answers ends the wait.
void TlsTestHost::ServeOne() {
    // received grows over all connections. The search for until starts at this mark, so an answer
    // from an earlier connection does not end this one.
    const std::size_t before = received.size();
    const int s = AcceptConnection(listener, 20000);
    if (s == NO_SOCKET) return;
    SetReadLimit(s, READ_LIMIT_MS);
    char buffer[4096];
    if (play == HostPlay::ResetInHandshake) {
        recv(s, buffer, sizeof buffer, 0);  // the start of the client's hello
        ResetSocket(s);
        return;
    }
    if (play == HostPlay::CloseInHandshake) {
        SetReadLimit(s, 200);  // all of the hello, so that the close is an end and not a reset
        while (recv(s, buffer, sizeof buffer, 0) > 0) {
        }
        CloseSocket(s);
        return;
    }
    if (play == HostPlay::Plain) {
        SendAllBytes(s, greeting);
        // With an empty until, the loop runs until the peer closes or a read passes its time
        // limit.
        while (until.empty() || received.find(until, before) == std::string::npos) {
            const long got = recv(s, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            received.append(buffer, static_cast<std::size_t>(got));
        }
        CloseSocket(s);
        return;
    }
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx));
    SSL_set_fd(ssl, s);
    if (play == HostPlay::Renegotiate || play == HostPlay::StallRenegotiation) {
        // TLS 1.3 has no renegotiation, so these plays stop at 1.2. Without resumption each
        // renegotiation is a full handshake, which sends the certificate again; a resumed one
        // would not show the client the swapped certificate.
        SSL_set_max_proto_version(ssl, TLS1_2_VERSION);
        SSL_set_options(ssl, SSL_OP_NO_TICKET | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    }
    // Reset for each TLS connection, so HandshakeDone tells of the last one.
    handshake = false;
    if (SSL_accept(ssl) == 1) {
        handshake = true;
        SSL_write(ssl, greeting.data(), static_cast<int>(greeting.size()));
        if (play != HostPlay::TlsThenClose) Converse(ssl, s);
        SSL_shutdown(ssl);
    }
    // OpenSSL's error queue belongs to the thread; errors left in it could mislead SSL_get_error
    // on the next connection.
    ERR_clear_error();
    SSL_free(ssl);
    CloseSocket(s);
}

void TlsTestHost::Converse(void* session, int s) {
    SSL* ssl = static_cast<SSL*>(session);
    // Taken before the renegotiations, whose reads may already append the client's answer;
    // ReadUntil then still finds it.
    const std::size_t before = received.size();
    if (play == HostPlay::Renegotiate) {
        const std::string again = "again\r\n", swapped = "swapped\r\n";
        if (!Renegotiate(ssl, s, false)) return;
        SSL_write(ssl, again.data(), static_cast<int>(again.size()));
        if (!Renegotiate(ssl, s, true)) return;
        SSL_write(ssl, swapped.data(), static_cast<int>(swapped.size()));
    } else if (play == HostPlay::StallRenegotiation) {
        if (SSL_renegotiate(ssl) != 1 || SSL_do_handshake(ssl) != 1) return;
        stalled = true;
        // Waits at most 400 times 50 ms, 20 seconds, for Release or the destructor.
        for (int i = 0; i < 400 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ReadUntil(ssl, before);
}

// The HelloRequest goes out; the client's handshake then runs inside the host's reads, which wait a
// little at a time until it has ended (or failed, or a few seconds passed: false).
bool TlsTestHost::Renegotiate(void* session, int s, bool another) {
    SSL* ssl = static_cast<SSL*>(session);
    if (another) {
        // Changes this session only, not the shared context, and takes effect with the handshake
        // that follows.
        SSL_use_certificate(ssl, static_cast<X509*>(other));
        SSL_use_PrivateKey(ssl, static_cast<EVP_PKEY*>(otherKey));
    }
    if (SSL_renegotiate(ssl) != 1 || SSL_do_handshake(ssl) != 1) return false;
    // 30 reads of 100 ms bound a silent client to about 3 seconds. A read that times out reports
    // WANT_READ and is tried again; another error ends the loop.
    SetReadLimit(s, 100);
    char buffer[4096];
    for (int i = 0; i < 30 && SSL_renegotiate_pending(ssl); ++i) {
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got > 0) {
            received.append(buffer, static_cast<std::size_t>(got));
        } else if (SSL_get_error(ssl, got) != SSL_ERROR_WANT_READ) {
            break;
        }
    }
    // The usual limit comes back for the reads after the renegotiation.
    SetReadLimit(s, READ_LIMIT_MS);
    if (SSL_renegotiate_pending(ssl)) return false;
    ++renegotiations;
    return true;
}

// Searches all the bytes since from, not just the last read, so an until split over two reads is
// found. A close, an error or a timeout ends the reading without a report.
void TlsTestHost::ReadUntil(void* session, std::size_t from) {
    SSL* ssl = static_cast<SSL*>(session);
    char buffer[4096];
    while (until.empty() || received.find(until, from) == std::string::npos) {
        const int got = SSL_read(ssl, buffer, sizeof buffer);
        if (got <= 0) break;
        received.append(buffer, static_cast<std::size_t>(got));
    }
}
