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
};

// The test authority, made once per process: its certificate as PEM text.
std::string TestAuthorityPem();

// Listens on 127.0.0.1 and serves connections one after the other on a thread of its own (one unless
// told): the TLS handshake, then the greeting, then it reads until the bytes read hold `until`, the
// peer ends the connection or a few seconds pass; with plain set, no TLS at all.
class TlsTestHost {
public:
    TlsTestHost(const CertRecipe& recipe, std::string greeting, std::string until, bool plain = false, int connections = 1);
    ~TlsTestHost();

    int Port() const { return port; }
    std::string Fingerprint() const { return fingerprint; }  // "SHA256:" and lower-case hexadecimal
    std::string NotAfter() const { return notAfter; }        // "2026-11-30"
    // Waits for the connections' end and gives what the host read after its greetings.
    std::string Received();
    bool HandshakeDone();  // whether the handshake succeeded (after Received)
    bool Finished() const { return finished; }  // the host has served its connection

private:
    void Serve();
    void ServeOne();

    int listener;
    int port = 0;
    std::string fingerprint, notAfter, greeting, until;
    bool plain;
    int connections;
    void* ctx = nullptr;  // the server's SSL_CTX
    std::string received;
    bool handshake = false;
    std::atomic<bool> finished{false};
    std::thread thread;
};
