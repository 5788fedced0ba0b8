// The TLS link on Schannel against the loopback TLS host that pelorin-tlshost runs beside wine, its
// authority in CAFile: by name and by IP literal, the session's options and typed bytes both ways; and
// without CAFile the certificate box, with nothing sent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "shell/PelorinApp.h"
#include "tests/win32/WinHome.h"

namespace {

// The host's folder as wine sees it: the Unix root is drive Z.
std::string WineFolder(const std::string& unix) {
    std::string path = "Z:" + unix;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

bool Shows(const char* text) { return std::string(theApp.screen, sizeof theApp.screen).find(text) != std::string::npos; }

TEST(SchannelLink, ConnectsByNameAndByAddressWithItsAuthorityInCaFile) {
    const char* unixFolder = std::getenv("PELORIN_TLS_HOST_DIR");
    ASSERT_NE(unixFolder, nullptr) << "run through tests/win32/with-tls-host.sh";
    const std::string folder = WineFolder(unixFolder);
    int port = 0;
    std::ifstream(folder + "\\port") >> port;
    ASSERT_GT(port, 0);
    for (const char* host : {"localhost", "127.0.0.1"}) {
        SCOPED_TRACE(host);
        WinHome home;
        home.Start();
        theApp.settings.caFile = folder + "\\authority.pem";
        theApp.secure = true;
        theApp.hostName = host;
        theApp.hostPort = port;
        theApp.ConnectToHost();
        ASSERT_TRUE(PumpUntil([] { return theApp.connected == 1 || theApp.link.state != LinkState::Connecting; }, 20000));
        ASSERT_EQ(theApp.connected, 1) << LinkText(theApp.link);
        const std::string text = LinkText(theApp.link);
        EXPECT_EQ(text.rfind("Connected to " + std::string(host) + " port " + std::to_string(port) + ", TLS 1.", 0), 0u) << text;
        EXPECT_NE(WindowText(home.window).find(L" (TLS)"), std::wstring::npos);
        EXPECT_TRUE(PumpUntil([] { return Shows("hello"); }, 10000));
        theApp.SendChar('x');
        EXPECT_TRUE(PumpUntil([] { return theApp.connected == 0; }, 10000)) << "the host ends the session once it has the bytes";
    }
    WinHome home;
    home.Start();
    theApp.settings.caFile.clear();
    theApp.secure = true;
    theApp.hostName = "localhost";
    theApp.hostPort = port;
    std::wstring sentence;
    const bool asked = WithModal(
        [&] {
            theApp.ConnectToHost();
            PumpUntil([] { return theApp.link.state != LinkState::Connecting; }, 20000);
        },
        [&](HWND box) {
            sentence = WindowText(GetDlgItem(box, 1010));
            SendMessageW(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
        });
    EXPECT_TRUE(asked);
    EXPECT_EQ(sentence, L"No trusted authority signed this certificate");
    EXPECT_EQ(theApp.link.state, LinkState::Untrusted);
}

}  // namespace
