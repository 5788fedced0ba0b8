// The TLS host of the TLS fuzz targets, and the name lookup and connect that lead the application to it.
//
// No lookup and no connection leaves the process: this program defines getaddrinfo and connect itself,
// which take precedence over the C library for every call from the linked-in program code. Every name
// is 127.0.0.1, and a connect puts one end of a fresh socket pair in place of the socket it was given
// and answers at once; the other end is the server's.
#include "fuzz/TlsPeer.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <dlfcn.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "net/TrustDecision.h"
#include "tests/support/Loopback.h"
#include "tests/support/WholeFile.h"

namespace {

using fuzzsupport::Fail;

// The descriptor number belongs to the application; it is kept here only so that WatchesWrites and
// Settle can find what is watched on it and what waits in it.
int appSocket = -1;   // the application's end of the last connect
// Owned here between connect and the Server constructor, which takes it and puts -1 back; a Server
// made without a new connect gets -1, and its Pump then does nothing.
int hostSocket = -1;  // the server's end, until a server takes it

using GetAddrInfo = int (*)(const char*, const char*, const addrinfo*, addrinfo**);

int RealGetAddrInfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
    // RTLD_NEXT finds the next definition after this program's own; calling getaddrinfo by name
    // would come straight back to the replacement below.
    static const auto real = reinterpret_cast<GetAddrInfo>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, res);
}

}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** res) {
    addrinfo numeric{};
    if (hints) numeric = *hints;
    numeric.ai_flags |= AI_NUMERICHOST;
    const bool isNumeric = hints && (hints->ai_flags & AI_NUMERICHOST);
    return RealGetAddrInfo(isNumeric ? node : "127.0.0.1", service, &numeric, res);
}

extern "C" int connect(int s, const sockaddr*, socklen_t) {
    int pair[2];
    // Both ends are non-blocking, which the receive loop in Pump and the send loop in Flush rely
    // on to stop when nothing more can move.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    // dup2 closes what s was and keeps its number, so the descriptor the application holds stays
    // valid.
    if (dup2(pair[0], s) < 0) {
        // close may overwrite errno, and the caller is to see why dup2 failed.
        const int error = errno;
        close(pair[0]);
        close(pair[1]);
        errno = error;
        return -1;
    }
    // s now refers to the same end. Left open, this second reference would keep the server from
    // seeing the end of the stream when the application closes s.
    close(pair[0]);
    if (hostSocket >= 0) close(hostSocket);
    appSocket = s;
    hostSocket = pair[1];
    return 0;
}

namespace tlspeer {

namespace {

// Without an issuer this makes a self-signed authority, and issuerKey must then be the
// certificate's own key; with one it makes a host certificate for tls.example and 127.0.0.1. The
// caller owns the result.
X509* NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial) {
    X509* cert = X509_new();
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -86400L);
    X509_gmtime_adj(X509_getm_notAfter(cert), 30 * 86400L);
    X509_set_pubkey(cert, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(cert), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // The subject must be set by now, because an authority copies its own name as issuer.
    X509_set_issuer_name(cert, X509_get_subject_name(issuer ? issuer : cert));
    X509V3_CTX v3;
    X509V3_set_ctx(&v3, issuer ? issuer : cert, cert, nullptr, nullptr, 0);
    const char* const extensions[][2] = {
        {issuer ? "subjectAltName" : "basicConstraints", issuer ? "DNS:tls.example,IP:127.0.0.1" : "critical,CA:TRUE"},
        {"keyUsage", issuer ? "critical,digitalSignature" : "critical,keyCertSign,cRLSign"}};
    for (const auto& e : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf(nullptr, &v3, e[0], e[1]);
        if (!ext) Fail(std::string("cannot make the extension ") + e[0]);
        // X509_add_ext stores a copy, so the extension made here is still to be freed.
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last, since the signature covers every field and extension set above.
    X509_sign(cert, issuerKey, EVP_sha256());
    return cert;
}

std::string AuthorityPath() { return fuzzsupport::Get().dir + "/authority.pem"; }
std::string LogPath() { return fuzzsupport::Get().dir + "/session.log"; }

SSL_CTX* ServerContext() {
    static SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    return ctx;
}

}  // namespace

// Built at the first call and kept for the whole process. The host and other certificates share
// name and issuer but differ in key and serial, so both chain to the same authority while their
// fingerprints differ.
const Keys& TheKeys() {
    static const Keys keys = [] {
        // The system's own authorities are left out (an empty file and folder in their place): the
        // link would read the whole bundle at every connect, and only the fuzzer's authority counts.
        const std::string none = fuzzsupport::Get().dir + "/no-authorities";
        if (!WriteWholeFile(none + ".pem", "")) Fail("cannot write the empty authorities");
        std::filesystem::create_directory(none);
        setenv("SSL_CERT_FILE", (none + ".pem").c_str(), 1);
        setenv("SSL_CERT_DIR", none.c_str(), 1);
        Keys k{};
        k.authorityKey = EVP_EC_gen("P-256");
        k.authority = NewCertificate(k.authorityKey, "pelorin fuzz authority", nullptr, k.authorityKey, 1);
        k.hostKey = EVP_EC_gen("P-256");
        k.host = NewCertificate(k.hostKey, "tls.example", k.authority, k.authorityKey, 2);
        k.otherKey = EVP_EC_gen("P-256");
        k.other = NewCertificate(k.otherKey, "tls.example", k.authority, k.authorityKey, 3);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, k.authority);
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        // The bytes belong to the BIO and have no terminating zero: they are copied by length
        // before BIO_free.
        if (!WriteWholeFile(AuthorityPath(), std::string(data, static_cast<std::size_t>(n)))) Fail("cannot write the authority");
        BIO_free(bio);
        // The replacements of the lookup and the connect are the ones in effect.
        addrinfo* found = nullptr;
        // Names under .invalid are reserved never to resolve, so an answer can only come from the
        // replacement.
        if (::getaddrinfo("pelorin.invalid", "992", nullptr, &found) != 0 || !found) Fail("the lookup is not the fuzzer's own");
        freeaddrinfo(found);
        return k;
    }();
    return keys;
}

// Given a null pointer, i2d_X509 allocates the buffer itself, hence the OPENSSL_free. A failed
// encoding gives an empty string.
std::string Der(X509* cert) {
    unsigned char* bytes = nullptr;
    const int n = i2d_X509(cert, &bytes);
    if (n <= 0) return {};
    std::string der(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    OPENSSL_free(bytes);
    return der;
}

// The 32 digest bytes become 64 lower-case hex digits after the prefix, 71 characters in all; a
// byte of 10 is written "0a".
std::string Fingerprint(const std::string& der) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(der.data(), der.size(), digest, &n, EVP_sha256(), nullptr);
    std::string text = "SHA256:";
    char hex[3];
    for (unsigned int i = 0; i < n; ++i) {
        std::snprintf(hex, sizeof hex, "%02x", digest[i]);
        text += hex;
    }
    return text;
}

// The order matters: the keys set the environment and write the authority's file, the old
// connection is dropped before its application is replaced, and the settings file is written
// before FreshApp starts from it. An empty pinned stores no certificate. The Server is to be made
// afterwards, once connect has left its end in hostSocket.
void StartApplication(const std::string& host, const std::string& pinned) {
    TheKeys();
    fake::App().connection.Disconnect();  // the socket of the input before, if any, let go
    std::remove(LogPath().c_str());
    // The settings afresh: a certificate stored by the input before is gone.
    if (!WriteWholeFile(fuzzsupport::Get().config + "/pelorin.ini", "[Options]\nCAFile=" + AuthorityPath() + "\n"))
        Fail("cannot write the settings");
    fuzzsupport::FreshApp();
    fake::App().connection.hostName = host;
    fake::App().connection.hostPort = 992;
    fake::App().connection.secure = true;
    if (!pinned.empty()) fake::App().settings.certificates[PinKey(host, 992)] = pinned;
    fake::App().StartSessionLog(LogPath());
    fake::App().connection.ConnectToHost();
    if (fake::App().connection.awaitedLookup != 0 && !fake::DeliverLookup(10000)) Fail("no answer from the lookup");
}

// Drops the log's first line, up to and including its CR LF: "head\r\nabc" gives "abc". A log
// without a complete first line gives an empty string.
std::string LoggedData() {
    const std::string log = ReadWholeFile(LogPath());
    const std::size_t header = log.find("\r\n");
    return header == std::string::npos ? std::string() : log.substr(header + 2);
}

Server::Server(int maxVersion, X509* cert, EVP_PKEY* key) : ssl(SSL_new(ServerContext())), fd(hostSocket) {
    hostSocket = -1;
    SSL_set_min_proto_version(ssl, TLS1_2_VERSION);
    SSL_set_max_proto_version(ssl, maxVersion);
    // A renegotiation is a whole handshake, certificate and all, never the session resumed.
    SSL_set_options(ssl, SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    if (SSL_use_certificate(ssl, cert) != 1 || SSL_use_PrivateKey(ssl, key) != 1) failed = true;
    in = BIO_new(BIO_s_mem());
    out = BIO_new(BIO_s_mem());
    // The SSL object owns both BIOs from here on, so SSL_free in the destructor releases them too.
    SSL_set_bio(ssl, in, out);
    SSL_set_accept_state(ssl);
    // OpenSSL's error queue belongs to the thread, not to the connection, and SSL_get_error
    // consults it: an entry left here could be taken for a failure of another connection on the
    // same thread.
    ERR_clear_error();
}

Server::~Server() {
    SSL_free(ssl);
    if (fd >= 0) close(fd);
    ERR_clear_error();
}

bool Server::Renegotiating() const { return SSL_renegotiate_pending(ssl) != 0; }

int Server::Version() const { return SSL_version(ssl); }

// One round: bytes from the socket into the in BIO, the TLS work they allow, then the output to
// the socket. The result counts socket bytes both ways, and Settle reads 0 as idle. A stalled
// server neither receives nor does TLS work, but still sends what is in its outbox.
std::size_t Server::Pump() {
    std::size_t moved = 0;
    if (fd < 0) return 0;
    char buffer[16384];
    if (!stalled) {
        for (long n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0; moved += static_cast<std::size_t>(n))
            BIO_write(in, buffer, static_cast<int>(n));
    }
    if (!stalled && !failed && !cut) {
        if (!handshakeDone) {
            const int r = SSL_do_handshake(ssl);
            // Wanting to read only means that the in BIO has run dry; the handshake goes on in a
            // later round.
            const int error = SSL_get_error(ssl, r);
            if (r == 1)
                handshakeDone = true;
            else if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                failed = true;
        }
        if (handshakeDone) {
            if (SSL_renegotiate_pending(ssl)) SSL_do_handshake(ssl);
            // One SSL_read returns data of one record at most, so it is repeated until the input
            // runs out. The peer's close notify also ends up as failed.
            for (;;) {
                const int r = SSL_read(ssl, buffer, sizeof buffer);
                if (r > 0) {
                    received.append(buffer, static_cast<std::size_t>(r));
                    continue;
                }
                const int error = SSL_get_error(ssl, r);
                if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) failed = true;
                break;
            }
            if (!pending.empty() && !failed) {
                const int r = SSL_write(ssl, pending.data(), static_cast<int>(pending.size()));
                if (r > 0) {
                    sent += pending.substr(0, static_cast<std::size_t>(r));
                    pending.erase(0, static_cast<std::size_t>(r));
                }
            }
        }
        ERR_clear_error();
    }
    Flush(moved);
    return moved;
}

// tamperAt counts down over the TLS output: at 20000, a first piece of 16384 bytes leaves 3616,
// and that byte of the next piece is changed. The largest size_t means no tampering; a tamperWith
// of 0 becomes 1, so the byte does change.
void Server::Flush(std::size_t& moved) {
    char buffer[16384];
    for (int n; (n = BIO_read(out, buffer, sizeof buffer)) > 0;) {
        std::string bytes(buffer, static_cast<std::size_t>(n));
        if (tamperAt < bytes.size()) {
            bytes[tamperAt] = static_cast<char>(bytes[tamperAt] ^ (tamperWith ? tamperWith : 1));
            tamperAt = static_cast<std::size_t>(-1);
        } else if (tamperAt != static_cast<std::size_t>(-1)) {
            tamperAt -= bytes.size();
        }
        outbox += bytes;
    }
    while (!outbox.empty() && fd >= 0 && !cut) {
        // What the socket does not take stays in the outbox, in order, for the next flush.
        // MSG_NOSIGNAL makes a closed peer an error instead of a SIGPIPE that would end the
        // process.
        const long n = send(fd, outbox.data(), outbox.size(), MSG_NOSIGNAL);
        if (n <= 0) break;
        outbox.erase(0, static_cast<std::size_t>(n));
        moved += static_cast<std::size_t>(n);
    }
}

// Only queued: Pump encrypts it once the handshake is done.
void Server::Send(const std::string& data) { pending += data; }

// The first flush moves finished TLS output ahead of the raw bytes, which go out unencrypted and
// outside the tamperAt count.
void Server::Inject(const std::string& bytes) {
    std::size_t moved = 0;
    Flush(moved);
    outbox += bytes;
    Flush(moved);
}

bool Server::Renegotiate(X509* cert, EVP_PKEY* key) {
    // One at a time, as hosts renegotiate: a second one within the first is no renegotiation.
    if (!handshakeDone || failed || Version() != TLS1_2_VERSION || Renegotiating()) return false;
    if (SSL_use_certificate(ssl, cert) != 1 || SSL_use_PrivateKey(ssl, key) != 1 || SSL_renegotiate(ssl) != 1) {
        ERR_clear_error();
        return false;
    }
    // SSL_renegotiate only schedules; this call writes the request. True means asked for, and
    // later rounds of Pump carry the handshake through.
    SSL_do_handshake(ssl);
    ERR_clear_error();
    std::size_t moved = 0;
    Flush(moved);
    return true;
}

bool Server::KeyUpdate() {
    if (!handshakeDone || failed || Version() != TLS1_3_VERSION) return false;
    // The requested form asks the peer to change its sending keys as well.
    const bool done = SSL_key_update(ssl, SSL_KEY_UPDATE_REQUESTED) == 1 && SSL_do_handshake(ssl) == 1;
    ERR_clear_error();
    std::size_t moved = 0;
    Flush(moved);
    return done;
}

bool Server::CloseNotify() {
    // Not within a handshake (a renegotiation under way): the library sends none then.
    const bool noticed = handshakeDone && !failed && !SSL_in_init(ssl) && SSL_shutdown(ssl) >= 0;
    ERR_clear_error();
    std::size_t moved = 0;
    Flush(moved);
    return noticed;
}

// The application reads what was flushed and then an end of stream with no close notify from this
// call. The flag is set last because Flush sends nothing once it is set.
void Server::Cut() {
    std::size_t moved = 0;
    Flush(moved);
    if (fd >= 0) shutdown(fd, SHUT_WR);
    cut = true;
}

bool WatchesWrites() {
    const auto it = fake::Rec().watched.find(appSocket);
    return it != fake::Rec().watched.end() && (it->second & plat::WATCH_WRITE) != 0;
}

// Two quiet rounds in a row are needed, as one side may act only on what the other just did: with
// the last bytes moved in round 0, it returns in round 2. Bytes that a stalled server or a
// non-reading application leaves waiting do not count, or they would hold it to the limit of 400
// rounds and a false result.
bool Settle(Server& server) {
    int quiet = 0;
    for (int round = 0; round < 400; ++round) {
        const std::size_t moved = server.Pump();
        fake::PumpSockets(0);
        const auto watch = fake::Rec().watched.find(appSocket);
        const bool reading = watch != fake::Rec().watched.end() && (watch->second & plat::WATCH_READ) != 0;
        const bool waiting = (!server.Stalled() && BytesWaiting(server.Socket()) > 0) || (reading && BytesWaiting(appSocket) > 0);
        quiet = moved == 0 && !waiting ? quiet + 1 : 0;
        if (quiet >= 2) return true;
    }
    return false;
}

}  // namespace tlspeer
