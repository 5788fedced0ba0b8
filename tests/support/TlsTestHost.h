// A TLS host on loopback for the tests, with an authority of its own that makes its certificates.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// What the host's certificate is for and when it is valid, in days from now.
struct CertRecipe {
    std::vector<std::string> names;      // DNS names
    std::vector<std::string> addresses;  // IP addresses
    long fromDays = -1;
    long toDays = 30;
    bool selfSigned = false;  // signed by its own key instead of the authority
    std::string commonName{};  // the subject's common name (UTF-8, NUL and all); else the first name
};

// The test authority, made once per process: its certificate as PEM text.
std::string TestAuthorityPem();

// What the host does with each connection it serves.
enum class HostPlay {
    Tls,    // the TLS handshake, then the greeting; then it reads
    TlsThenClose,  // the TLS handshake and the greeting, then its close notice and the end at once
    Plain,  // no TLS at all: the greeting, then it reads
    CloseInHandshake,  // reads the start of the client's hello, then closes the connection
    ResetInHandshake,  // reads the start of the client's hello, then resets the connection
    // TLS 1.2 with resumption off: the greeting; a renegotiation with the same certificate, then
    // "again\r\n"; a renegotiation with another one (self-signed, for the same names), then
    // "swapped\r\n"; then it reads. A renegotiation the client breaks off ends the connection.
    Renegotiate,
    // TLS 1.2: the greeting and a HelloRequest; then it reads nothing until Release, and after it
    // renegotiates as the client asks and reads.
    StallRenegotiation,
};

// Listens on 127.0.0.1 and serves connections one after the other on a thread of its own (one unless
// told), as the play says; it reads until the bytes read hold `until`, the peer ends the connection or
// a few seconds pass.
class TlsTestHost {
public:
    TlsTestHost(const CertRecipe& recipe, std::string greeting, std::string until, HostPlay play = HostPlay::Tls,
                int connections = 1);
    ~TlsTestHost();

    int Port() const { return port; }
    std::string Fingerprint() const { return fingerprint; }  // "SHA256:" and lower-case hexadecimal
    std::string NotAfter() const { return notAfter; }        // "2026-11-30"
    // Waits for the connections' end and gives what the host read after its greetings.
    std::string Received();
    bool HandshakeDone();  // whether the handshake succeeded (after Received)
    int Renegotiations();  // the renegotiations that ended well (after Received)
    bool Finished() const { return finished; }  // the host has served its connection
    bool Stalled() const { return stalled; }    // the HelloRequest of StallRenegotiation is out
    void Release();  // StallRenegotiation goes on

private:
    void Serve();
    void ServeOne();
    void Converse(void* ssl, int s);
    bool Renegotiate(void* ssl, int s, bool another);
    void ReadUntil(void* ssl, std::size_t from);

    int listener;
    int port = 0;
    std::string fingerprint, notAfter, greeting, until;
    HostPlay play;
    int connections;
    void* ctx = nullptr;    // the server's SSL_CTX
    void* other = nullptr;  // the other certificate (X509) and its key (EVP_PKEY) of Renegotiate
    void* otherKey = nullptr;
    std::string received;
    bool handshake = false;
    int renegotiations = 0;
    std::atomic<bool> finished{false};
    std::atomic<bool> stalled{false};
    std::atomic<bool> released{false};
    std::thread thread;
};
