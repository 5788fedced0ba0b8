// The window under a host that sends option requests and does not read the replies: the drain of the
// socket waits while the session's reads are held, without running on, and goes on once the host
// reads again, every reply sent; a host that never reads is closed, with the reason in the title.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/win32/WinHome.h"
#include "win32/Win32.h"

namespace {

constexpr int REQUESTS = 14000;  // WILL BINARY, nine bytes of replies each: well past the replies' room
constexpr int HOLD_DEADLINE_MS = 30000;

class WinReplyBound : public testing::Test {
protected:
    void SetUp() override {
        listener = ListenLoopback(port);
        ShrinkReceiveBuffer(listener, 4096);
        window = home.Start("127.0.0.1 " + std::to_string(port));
        peer = AcceptConnection(listener);
        ASSERT_NE(peer, NO_SOCKET);
        ASSERT_TRUE(PumpUntil([] { return pApp->connection.connected == 1; }));
        ShrinkSendBuffer(pApp->connection.telnet.Socket(), 4096);
        std::string requests;
        for (int i = 0; i < REQUESTS; ++i) requests += std::string("\xff\xfb\x00", 3);
        sender = std::thread([this, requests] { SendAllBytes(peer, requests); });
        // Each reply that waits tries the socket first, and under wine every refused send is slow.
        ASSERT_TRUE(PumpUntil([] { return pApp->connection.telnet.ReadsHeld(); }, HOLD_DEADLINE_MS));
    }
    void TearDown() override {
        pApp->connection.Disconnect();
        CloseSocket(peer);
        if (sender.joinable()) sender.join();
        CloseSocket(listener);
    }

    WinHome home;
    HWND window = nullptr;
    int port = 0;
    int listener = NO_SOCKET;
    int peer = NO_SOCKET;
    std::thread sender;
};

TEST_F(WinReplyBound, TheDrainWaitsWhileReadsAreHeldAndGoesOnOnceTheHostReads) {
    EXPECT_FALSE(winui::ReadsWait());  // the idle loop does not run the drain while reads are held
    PumpUntil([] { return false; }, 300);
    EXPECT_TRUE(pApp->connection.telnet.ReadsHeld());
    EXPECT_LE(pApp->connection.telnet.Replies(), REPLY_LIMIT);
    EXPECT_EQ(pApp->connection.connected, 1);

    const std::size_t expected = 9u * REQUESTS;
    std::string got;
    std::thread reader([&] {
        while (got.size() < expected && WaitReadable(peer, 5000)) {
            const std::string more = ReadWaiting(peer);
            if (more.empty()) break;
            got += more;
        }
    });
    const bool all = PumpUntil([&] { return !pApp->connection.telnet.ReadsHeld() && pApp->connection.telnet.Queued() == 0 &&
                                            pApp->connection.telnet.SentCount() >= expected; },
                               HOLD_DEADLINE_MS);
    reader.join();
    ASSERT_TRUE(all);
    ASSERT_EQ(got.size(), expected);
    for (std::size_t i = 0; i < expected; i += 9) ASSERT_EQ(got.substr(i, 9), std::string("\xff\xfb\x00\xff\xfd\x00\xff\xfb\x18", 9)) << i;
    EXPECT_EQ(pApp->connection.connected, 1);
}

// The replies' timer ticks each second while reads are held; the tick after ten seconds in which the
// host took nothing closes the connection (the wait is moved back rather than waited for).
TEST_F(WinReplyBound, AHostThatNeverReadsIsClosed) {
    pApp->OnTimer(pApp->hwnd, TIMER_REPLIES);
    EXPECT_EQ(pApp->connection.connected, 1);
    pApp->connection.replyDrainAt -= REPLY_WAIT;
    pApp->OnTimer(pApp->hwnd, TIMER_REPLIES);
    EXPECT_EQ(pApp->connection.connected, 0);
    EXPECT_EQ(WindowText(window), L"pelorin - 127.0.0.1:" + std::to_wstring(port) + L" (closed)");
    EXPECT_EQ(pApp->StatusText(), "Closed: the host sends requests but does not read the replies");
}

}  // namespace
