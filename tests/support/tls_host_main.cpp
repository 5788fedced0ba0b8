// pelorin-tlshost FOLDER CONNECTIONS ANSWERS: the tests' loopback TLS host as a program of its own, for
// the Windows program's tests under wine. It writes the authority's certificate to FOLDER/authority.pem
// and serves with a certificate for localhost and 127.0.0.1, each on a port of its own written to a file
// of FOLDER: "port", that many connections, each sent IAC DO TERMINAL-TYPE and "hello", then read until
// IAC WILL TERMINAL-TYPE and "x" came; "plain.port", one connection of a telnet host that speaks no TLS
// (IAC WILL ECHO IAC DO SUPPRESS-GO-AHEAD, and then it waits); "renegotiate.port", one connection that
// is renegotiated with the same certificate and then with another (HostPlay::Renegotiate);
// "nulname.port", two connections with a certificate whose only name is the common name
// "localhost\0.evil.example"; "close.port", one connection closed in the middle of the handshake;
// "last.port" and "lastclose.port", one connection each sent the last bytes of the tests of reads, then
// read until it ends, or closed at once. It ends with 0 when exactly ANSWERS of the first port's
// connections sent their answer.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/LastBytes.h"
#include "tests/support/TlsTestHost.h"

namespace {

// The port goes to a file of its own name at once, renamed into place, so that a reader never sees
// half of it.
void WritePort(const std::string& folder, const std::string& name, int port) {
    const std::string path = folder + "/" + name;
    std::ofstream(path + ".tmp") << port << "\n";
    std::rename((path + ".tmp").c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: pelorin-tlshost FOLDER CONNECTIONS ANSWERS\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int connections = std::atoi(argv[2]);
    const int answers = std::atoi(argv[3]);
    const std::string answer = "\xff\xfb\x18x";
    const CertRecipe recipe{{"localhost"}, {"127.0.0.1"}};
    std::ofstream(folder + "/authority.pem") << TestAuthorityPem();
    TlsTestHost plain(recipe, "\xff\xfb\x01\xff\xfd\x03", "", HostPlay::Plain);
    TlsTestHost renegotiating(recipe, "\xff\xfd\x18hello\r\n", answer, HostPlay::Renegotiate);
    CertRecipe nulName;
    nulName.commonName = std::string("localhost\0.evil.example", 23);
    TlsTestHost closing(recipe, "", "", HostPlay::CloseInHandshake);
    TlsTestHost nul(nulName, "\xff\xfd\x18hello\r\n", answer, HostPlay::Tls, 2);
    TlsTestHost last(recipe, LastBytes(), "never sent");
    TlsTestHost lastClose(recipe, LastBytes(), "", HostPlay::TlsThenClose);
    TlsTestHost host(recipe, "\xff\xfd\x18hello\r\n", answer, HostPlay::Tls, connections);
    WritePort(folder, "plain.port", plain.Port());
    WritePort(folder, "nulname.port", nul.Port());
    WritePort(folder, "close.port", closing.Port());
    WritePort(folder, "renegotiate.port", renegotiating.Port());
    WritePort(folder, "last.port", last.Port());
    WritePort(folder, "lastclose.port", lastClose.Port());
    WritePort(folder, "port", host.Port());
    std::string all = host.Received();
    int answered = 0;
    for (std::size_t at = all.find(answer); at != std::string::npos; at = all.find(answer, at + 1)) ++answered;
    std::printf("pelorin-tlshost: %d of %d connections answered, %d expected\n", answered, connections, answers);
    return answered == answers ? 0 : 1;
}
