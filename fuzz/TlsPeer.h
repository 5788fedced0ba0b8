// The TLS host of the TLS fuzz targets: an OpenSSL server in memory on the far end of a socket pair,
// which the application's connect gets instead of a network connection, with an authority and
// certificates of its own.
#pragma once

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace tlspeer {

// The authority, trusted by the application through CAFile, and the host's key and certificates:
// both for 127.0.0.1 and tls.example, valid now, signed by the authority; the other one has a key of
// its own. Made once per process.
struct Keys {
    EVP_PKEY* authorityKey;
    X509* authority;
    EVP_PKEY* hostKey;
    X509* host;
    EVP_PKEY* otherKey;
    X509* other;
};
const Keys& TheKeys();

// The certificate's DER bytes and its fingerprint as the certificate box shows one.
std::string Der(X509* cert);
std::string Fingerprint(const std::string& der);

// A fresh application whose settings trust the authority (and, when pinned is not empty, store that
// fingerprint for the host), a session log (raw) waiting for its connection, and the connection to
// host:992 over TLS started; the connect reaches the socket pair.
void StartApplication(const std::string& host, const std::string& pinned = {});
// The session log's data: what the application took from the host, after the log's header.
std::string LoggedData();

// The server on the far end. Its bytes to the application can be changed on the way, and it can stop
// reading for a while.
class Server {
public:
    Server(int maxVersion, X509* cert, EVP_PKEY* key);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // One round: the application's bytes read and answered, the server's sent. Returns the bytes
    // moved either way.
    std::size_t Pump();
    void Send(const std::string& data);      // application data, once the handshake is done
    void Inject(const std::string& bytes);   // raw bytes into the stream, as they are
    void Tamper(std::size_t at, std::uint8_t with) { tamperAt = at; tamperWith = with; }  // of what it sends next
    bool Renegotiate(X509* cert, EVP_PKEY* key);  // TLS 1.2: a new handshake, with this certificate
    bool KeyUpdate();                             // TLS 1.3
    bool CloseNotify();                           // false when none could be sent
    void Cut();                                   // the connection ends without a close notice
    void Stall(bool on) { stalled = on; }         // reads nothing while on

    bool HandshakeDone() const { return handshakeDone; }
    bool Stalled() const { return stalled; }
    bool Failed() const { return failed; }
    bool Renegotiating() const;
    int Version() const;
    const std::string& Received() const { return received; }  // application data from the client
    const std::string& Sent() const { return sent; }          // application data it sent
    int Socket() const { return fd; }

private:
    void Flush(std::size_t& moved);

    SSL* ssl;
    BIO* in;
    BIO* out;
    int fd;
    bool handshakeDone = false;
    bool failed = false;
    bool stalled = false;
    bool cut = false;
    std::string pending;  // application data waiting for the handshake
    std::string outbox;   // bytes the socket did not take yet
    std::string received, sent;
    std::size_t tamperAt = static_cast<std::size_t>(-1);
    std::uint8_t tamperWith = 0;
};

// The server and the application moved on until neither has anything left to do, in at most a few
// hundred rounds; false when they never came to rest.
bool Settle(Server& server);
// Whether the application's socket is watched for writes: at rest that is a spin, the system saying
// again and again that there is room.
bool WatchesWrites();

}  // namespace tlspeer
