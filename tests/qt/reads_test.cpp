// The window's reads of the host through the Qt socket notifiers: the link reads its socket in large
// pieces, so bytes wait in it with the socket empty; a host's last bytes are all shown without a
// further notice and all before its end, plain and over TLS, and what the link holds when reads held
// for unread replies resume is read on.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "shell/PelorinApp.h"
#include "tests/qt/DesktopHome.h"
#include "tests/support/LastBytes.h"
#include "tests/support/Loopback.h"
#include "tests/support/TlsTestHost.h"

namespace {

constexpr int DEADLINE_MS = 10000;

bool AllShown() { return LastBytesShown(pApp->editor.screen, sizeof pApp->editor.screen); }

// The window connected to a plain host that sends the last bytes, and closes after them or not; or
// over TLS to a host that does the same, its authority in CAFile.
class Connection {
public:
    Connection(DesktopHome& home, bool tls, bool close) {
        if (tls) {
            tlsHost = std::make_unique<TlsTestHost>(CertRecipe{{"localhost"}, {}}, LastBytes(), "never sent",
                                                    close ? HostPlay::TlsThenClose : HostPlay::Tls);
            home.WriteSettings("[Options]\nCAFile=" + home.dir + "/authority.pem\n");
            std::FILE* f = std::fopen((home.dir + "/authority.pem").c_str(), "wb");
            const std::string pem = TestAuthorityPem();
            std::fwrite(pem.data(), 1, pem.size(), f);
            std::fclose(f);
            home.Start();
            pApp->connection.secure = true;
            pApp->connection.hostName = "localhost";
            pApp->connection.hostPort = tlsHost->Port();
            pApp->connection.ConnectToHost();
            return;
        }
        int port = 0;
        listener = ListenLoopback(port);
        home.Start("127.0.0.1 " + std::to_string(port));
        peer = AcceptConnection(listener);
        if (peer == NO_SOCKET) return;
        SendAllBytes(peer, LastBytes());
        if (!close) return;
        CloseSocket(peer);
        peer = NO_SOCKET;
    }
    ~Connection() {
        pApp->connection.Disconnect();
        if (peer != NO_SOCKET) CloseSocket(peer);
        if (listener != NO_SOCKET) CloseSocket(listener);
    }

private:
    int listener = NO_SOCKET;
    int peer = NO_SOCKET;
    std::unique_ptr<TlsTestHost> tlsHost;
};

TEST(QtReads, AHostsLastBytesAreAllShownAtOnceAndBeforeItsEnd) {
    for (const bool tls : {false, true}) {
        for (const bool close : {false, true}) {
            SCOPED_TRACE(std::string(tls ? "TLS" : "plain") + (close ? ", then the end" : ", then nothing"));
            DesktopHome home;
            Connection connection(home, tls, close);
            if (close) {
                ASSERT_TRUE(WaitFor([] { return pApp->connection.link.state == LinkState::Closed; }, DEADLINE_MS))
                    << LinkText(pApp->connection.link);
                EXPECT_TRUE(AllShown()) << "nothing is read after the end";
            } else {
                EXPECT_TRUE(WaitFor(AllShown, DEADLINE_MS));
                EXPECT_EQ(pApp->connection.connected, 1);
            }
        }
    }
}

// Reads held, as for replies that do not fit, while the host's bytes come; the tick that finds room
// again reads once, which takes them all from the socket into the link: the rest is read on, with no
// notice of the socket to come.
TEST(QtReads, WhatTheLinkHoldsIsReadOnWhenHeldReadsResume) {
    int port = 0;
    const int listener = ListenLoopback(port);
    DesktopHome home;
    home.Start("127.0.0.1 " + std::to_string(port));
    const int peer = AcceptConnection(listener);
    ASSERT_NE(peer, NO_SOCKET);
    ASSERT_TRUE(WaitFor([] { return pApp->connection.connected == 1; }));
    pApp->connection.HoldForReplies();
    ASSERT_TRUE(SendAllBytes(peer, LastBytes()));
    ASSERT_TRUE(WaitForBytes(pApp->connection.telnet.Socket(), static_cast<int>(LastBytes().size())));
    WaitFor([] { return false; }, 200);
    EXPECT_FALSE(AllShown()) << "nothing is read while reads are held";
    pApp->connection.RepliesDrained();
    EXPECT_TRUE(pApp->connection.telnet.Buffered());
    EXPECT_EQ(BytesWaiting(pApp->connection.telnet.Socket()), 0);
    EXPECT_TRUE(WaitFor(AllShown, DEADLINE_MS));
    pApp->connection.Disconnect();
    CloseSocket(peer);
    CloseSocket(listener);
}

// A host that sends option requests and reads none of the replies until the window holds its reads:
// the requests wait in the link by then, its socket empty, and once the host reads, every request is
// answered.
TEST(QtReads, RequestsHeldInTheLinkAreAllAnsweredOnceTheHostReads) {
    constexpr int REQUESTS = 14000;  // WILL BINARY, nine bytes of replies each: well past the replies' room
    int port = 0;
    const int listener = ListenLoopback(port);
    ShrinkReceiveBuffer(listener, 4096);
    DesktopHome home;
    home.Start("127.0.0.1 " + std::to_string(port));
    const int peer = AcceptConnection(listener);
    ASSERT_NE(peer, NO_SOCKET);
    ASSERT_TRUE(WaitFor([] { return pApp->connection.connected == 1; }));
    ShrinkSendBuffer(pApp->connection.telnet.Socket(), 4096);
    std::string requests;
    for (int i = 0; i < REQUESTS; ++i) requests += std::string("\xff\xfb\x00", 3);
    std::thread sender([&] { SendAllBytes(peer, requests); });
    ASSERT_TRUE(WaitFor([] { return pApp->connection.telnet.ReadsHeld(); }, DEADLINE_MS));
    sender.join();
    EXPECT_TRUE(WaitFor([] { return pApp->connection.telnet.Buffered() && BytesWaiting(pApp->connection.telnet.Socket()) == 0; }))
        << "the requests wait in the link, not in the socket";

    const std::size_t expected = 9u * REQUESTS;
    std::string got;
    EXPECT_TRUE(WaitFor([&] {
        got += ReadWaiting(peer);
        return got.size() >= expected;
    }, 4 * DEADLINE_MS));
    EXPECT_EQ(got.size(), expected);
    EXPECT_FALSE(pApp->connection.telnet.ReadsHeld());
    EXPECT_EQ(pApp->connection.connected, 1);
    pApp->connection.Disconnect();
    CloseSocket(peer);
    CloseSocket(listener);
}

}  // namespace
