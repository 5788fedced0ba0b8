// The TLS link on Schannel against the loopback TLS hosts that pelorin-tlshost runs beside wine, its
// authority in CAFile: by name and by IP literal, the session's options and typed bytes both ways;
// without CAFile the certificate box, with nothing sent; names with a NUL; a host that speaks no TLS,
// told from its first byte; one that closes in the handshake; one that renegotiates into another
// certificate; and a host's last bytes, all shown, before its end too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/LastBytes.h"
#include "tests/win32/WinHome.h"

namespace {

// The host's folder as wine sees it: the Unix root is drive Z.
std::string WineFolder(const std::string& unix) {
    std::string path = "Z:" + unix;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// What the debug log of the test's folder holds.
std::string LogText() {
    std::fflush(debugLog.logFile);
    std::ifstream in("pelorin.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Shows(const char* text) {
    return std::string(pApp->editor.screen, sizeof pApp->editor.screen).find(text) != std::string::npos;
}

// The folder of the hosts, and the port of one of them (its file's name); 0 without them.
std::string HostFolder() {
    const char* unixFolder = std::getenv("PELORIN_TLS_HOST_DIR");
    return unixFolder ? WineFolder(unixFolder) : std::string();
}

int HostPort(const char* name) {
    int port = 0;
    std::ifstream(HostFolder() + "\\" + name) >> port;
    return port;
}

// A TLS connection to host at port that the certificate box asks about: the box's sentence, after
// which Cancel ends it; empty when no box came.
std::wstring CancelledCertificate(const std::string& host, int port) {
    pApp->connection.secure = true;
    pApp->connection.hostName = host;
    pApp->connection.hostPort = port;
    std::wstring sentence;
    const bool asked = WithModal(
        [&] {
            pApp->connection.ConnectToHost();
            PumpUntil([] { return pApp->connection.link.state != LinkState::Connecting; }, 20000);
        },
        [&](HWND box) {
            sentence = WindowText(GetDlgItem(box, 1010));
            SendMessageW(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
        });
    return asked ? sentence : std::wstring();
}

TEST(SchannelLink, ConnectsByNameAndByAddressWithItsAuthorityInCaFile) {
    ASSERT_FALSE(HostFolder().empty()) << "run through tests/win32/with-tls-host.sh";
    const std::string folder = HostFolder();
    const int port = HostPort("port");
    ASSERT_GT(port, 0);
    for (const char* host : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        WinHome home;
        home.Start();
        debugLog.level = 1;
        // A damaged block before the authority: it is passed over, and the authority still counts.
        std::ifstream authority(folder + "\\authority.pem", std::ios::binary);
        std::ofstream("authorities.pem", std::ios::binary)
            << "-----BEGIN CERTIFICATE-----\nMIIB*damaged*\n-----END CERTIFICATE-----\n" << authority.rdbuf();
        pApp->settings.caFile = "authorities.pem";
        pApp->connection.secure = true;
        pApp->connection.hostName = host;
        pApp->connection.hostPort = port;
        pApp->connection.ConnectToHost();
        ASSERT_TRUE(PumpUntil([] { return pApp->connection.connected == 1 || pApp->connection.link.state != LinkState::Connecting; }, 20000));
        ASSERT_EQ(pApp->connection.connected, 1) << LinkText(pApp->connection.link);
        const std::string text = LinkText(pApp->connection.link);
        EXPECT_EQ(text.rfind("Connected to " + std::string(host) + " port " + std::to_string(port) + ", TLS 1.", 0), 0u) << text;
        EXPECT_NE(WindowText(home.window).find(L" (TLS)"), std::wstring::npos);
        EXPECT_TRUE(PumpUntil([] { return Shows("hello"); }, 10000));
        pApp->editor.SendChar('x');
        EXPECT_TRUE(PumpUntil([] { return pApp->connection.connected == 0; }, 10000))
                << "the host ends the session once it has the bytes";
        const std::string log = LogText();
        EXPECT_NE(log.find(", TLS_"), std::string::npos) << "the cipher suite by its name: " << log;
        EXPECT_NE(log.find(", certificate: verified (SHA256:"), std::string::npos) << log;
        EXPECT_NE(log.find("CAFile authorities.pem: block 1 is damaged: it is not base64"), std::string::npos) << log;
    }
    WinHome home;
    home.Start();
    debugLog.level = 1;
    pApp->settings.caFile.clear();
    EXPECT_EQ(CancelledCertificate("localhost", port), L"No trusted authority signed this certificate");
    EXPECT_EQ(pApp->connection.link.state, LinkState::Untrusted);
    EXPECT_NE(LogText().find(", certificate: No trusted authority signed this certificate (SHA256:"), std::string::npos)
        << LogText();
}

// A common name with a NUL in it is shown escaped, and it is no match for the name it begins with, nor
// for the address.
TEST(SchannelLink, ANameWithANulIsShownEscapedAndNeverMatches) {
    const int port = HostPort("nulname.port");
    ASSERT_GT(port, 0) << "run through tests/win32/with-tls-host.sh";
    for (const std::string host : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        WinHome home;
        home.Start();
        pApp->settings.caFile = HostFolder() + "\\authority.pem";
        EXPECT_EQ(CancelledCertificate(host, port),
                  L"The certificate is for localhost\\x00.evil.example, not for " + std::wstring(host.begin(), host.end()));
        EXPECT_EQ(pApp->connection.link.state, LinkState::Untrusted);
    }
}

// A telnet host's first bytes (IAC WILL ECHO IAC DO ...) would read as the start of a record of 65538
// bytes; the first byte decides at once, long before the handshake's time runs out.
TEST(SchannelLink, AHostThatDoesNotSpeakTlsIsToldFromItsFirstByte) {
    const int port = HostPort("plain.port");
    ASSERT_GT(port, 0) << "run through tests/win32/with-tls-host.sh";
    WinHome home;
    home.Start();
    pApp->settings.connectTimeout = 600;
    pApp->connection.secure = true;
    pApp->connection.hostName = "127.0.0.1";
    pApp->connection.hostPort = port;
    pApp->connection.ConnectToHost();
    ASSERT_TRUE(PumpUntil([] { return pApp->connection.link.state != LinkState::Connecting; }, 20000));
    EXPECT_EQ(pApp->connection.link.state, LinkState::TlsFailed);
    EXPECT_EQ(LinkText(pApp->connection.link),
              "Cannot connect to 127.0.0.1 port " + std::to_string(port) + ": The host does not speak TLS");
}

TEST(SchannelLink, AHostThatClosesInTheHandshakeIsToldInWords) {
    const int port = HostPort("close.port");
    ASSERT_GT(port, 0) << "run through tests/win32/with-tls-host.sh";
    WinHome home;
    home.Start();
    pApp->connection.secure = true;
    pApp->connection.hostName = "127.0.0.1";
    pApp->connection.hostPort = port;
    pApp->connection.ConnectToHost();
    ASSERT_TRUE(PumpUntil([] { return pApp->connection.link.state != LinkState::Connecting; }, 20000));
    EXPECT_EQ(pApp->connection.link.state, LinkState::TlsFailed);
    EXPECT_EQ(LinkText(pApp->connection.link),
              "Cannot connect to 127.0.0.1 port " + std::to_string(port) + ": The host closed the connection during the TLS handshake");
}

// The host's last bytes come in one record, more than two reads of it: all are shown at once, and all
// before the close notice that follows them on the other host ends the session.
TEST(SchannelLink, AHostsLastBytesAreAllShownAtOnceAndBeforeItsEnd) {
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "then the end" : "then nothing");
        const int port = HostPort(close ? "lastclose.port" : "last.port");
        ASSERT_GT(port, 0) << "run through tests/win32/with-tls-host.sh";
        WinHome home;
        home.Start();
        pApp->settings.caFile = HostFolder() + "\\authority.pem";
        pApp->connection.secure = true;
        pApp->connection.hostName = "localhost";
        pApp->connection.hostPort = port;
        pApp->connection.ConnectToHost();
        if (close) {
            ASSERT_TRUE(PumpUntil([] { return pApp->connection.link.state == LinkState::Closed; }, 20000)) << LinkText(pApp->connection.link);
            EXPECT_TRUE(LastBytesShown(pApp->editor.screen, sizeof pApp->editor.screen)) << "nothing is read after the end";
        } else {
            EXPECT_TRUE(PumpUntil([] { return LastBytesShown(pApp->editor.screen, sizeof pApp->editor.screen); }, 20000));
            EXPECT_EQ(pApp->connection.connected, 1);
            pApp->connection.Disconnect();  // the host's wait ends
        }
    }
}

// The host renegotiates with its certificate and then with another one. Schannel on Windows goes on
// after the first and ends the session at the second before any byte after it; under wine the
// renegotiation itself fails (SEC_E_INTERNAL_ERROR) and breaks the session. Either way nothing the host
// sends after another certificate is shown, and no box asks.
TEST(SchannelLink, ARenegotiationIntoAnotherCertificateNeverGoesOn) {
    const int port = HostPort("renegotiate.port");
    ASSERT_GT(port, 0) << "run through tests/win32/with-tls-host.sh";
    WinHome home;
    home.Start();
    pApp->settings.caFile = HostFolder() + "\\authority.pem";
    pApp->connection.secure = true;
    pApp->connection.hostName = "localhost";
    pApp->connection.hostPort = port;
    pApp->connection.ConnectToHost();
    ASSERT_TRUE(PumpUntil([] { return pApp->connection.connected == 1 || pApp->connection.link.state != LinkState::Connecting; }, 20000));
    ASSERT_EQ(pApp->connection.connected, 1) << LinkText(pApp->connection.link);
    EXPECT_TRUE(PumpUntil([] { return pApp->connection.connected == 0; }, 20000));
    const std::string text = LinkText(pApp->connection.link);
    if (pApp->connection.link.state == LinkState::CertificateChanged) {
        EXPECT_TRUE(Shows("again")) << "the session goes on after the same certificate";
        EXPECT_EQ(text, "The host presented another certificate during the session");
    } else {
        EXPECT_EQ(pApp->connection.link.state, LinkState::Broken) << text;
        EXPECT_NE(text.find("0x80090304"), std::string::npos) << text;  // wine's failed renegotiation
    }
    EXPECT_FALSE(Shows("swapped"));
    EXPECT_TRUE(Shows("hello"));
}

}  // namespace
