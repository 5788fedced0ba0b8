// pelorin-tlshost FOLDER CONNECTIONS ANSWERS: the tests' loopback TLS host as a program of its own, for
// the Windows program's tests under wine. It writes the authority's certificate to FOLDER/authority.pem
// and its port to FOLDER/port, then serves that many connections with a certificate for localhost and
// 127.0.0.1: IAC DO TERMINAL-TYPE and "hello", then it reads until IAC WILL TERMINAL-TYPE and "x" came.
// It ends with 0 when exactly ANSWERS of the connections sent them.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/TlsTestHost.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: pelorin-tlshost FOLDER CONNECTIONS ANSWERS\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int connections = std::atoi(argv[2]);
    const int answers = std::atoi(argv[3]);
    const std::string answer = "\xff\xfb\x18x";
    std::ofstream(folder + "/authority.pem") << TestAuthorityPem();
    TlsTestHost host({{"localhost"}, {"127.0.0.1"}}, "\xff\xfd\x18hello\r\n", answer, false, connections);
    std::ofstream(folder + "/port.tmp") << host.Port() << "\n";
    std::rename((folder + "/port.tmp").c_str(), (folder + "/port").c_str());
    std::string all = host.Received();
    int answered = 0;
    for (std::size_t at = all.find(answer); at != std::string::npos; at = all.find(answer, at + 1)) ++answered;
    std::printf("pelorin-tlshost: %d of %d connections answered, %d expected\n", answered, connections, answers);
    return answered == answers ? 0 : 1;
}
