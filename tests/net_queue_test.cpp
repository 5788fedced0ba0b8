// The outgoing queue over real TCP on loopback: a host that stops reading, typing ahead of the connect,
// option replies among typed bytes, the bound on what waits, and the end of a connection.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "net/Sockets.h"
#include "net/TelnetSession.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// Enough to fill the shrunk buffers of both ends many times over, and small enough for seconds under
// wine.
constexpr int INPUT_BYTES = 256 * 1024;
constexpr int CHUNK = 1000;

// Input whose every byte tells where it stands, so that a hole or a swap shows.
std::string Pattern(int n) {
    std::string s;
    for (int i = 0; s.size() < static_cast<std::size_t>(n); ++i) s += std::to_string(i) + ' ';
    s.resize(static_cast<std::size_t>(n));
    return s;
}

int Watch() {
    const auto it = fake::Rec().watched.find(fake::App().connection.telnet.Socket());
    return it == fake::Rec().watched.end() ? 0 : it->second;
}

int Beeps() {
    int n = 0;
    for (const std::string& call : fake::Rec().calls) n += call == "Beep";
    return n;
}

class NetQueue : public testing::Test {
protected:
    void SetUp() override {
        fake::App().Init();
        fake::App().hwnd = fake::MainWindow();
        debugLog.level = 1;
        listener = ListenLoopback(port);
        ShrinkReceiveBuffer(listener, 4096);
        fake::App().connection.hostName = "127.0.0.1";
        fake::App().connection.hostPort = port;
    }
    void TearDown() override {
        fake::App().connection.Disconnect();
        if (host != NO_SOCKET) CloseSocket(host);
        CloseSocket(listener);
    }

    bool Pump(const std::function<bool()>& done) { return fake::PumpSocketsUntil(done, 400, 25); }

    void Connect() {
        ASSERT_EQ(fake::App().connection.ConnectToHost(), 1);
        ASSERT_TRUE(Pump([] { return fake::App().connection.connected == 1; }));
        host = AcceptConnection(listener);
        ASSERT_NE(host, NO_SOCKET);
        ShrinkSendBuffer(fake::App().connection.telnet.Socket(), 4096);
    }

    // Types text a chunk at a time, as keys and pasted lines arrive; stops at the first refusal.
    bool Type(const std::string& text) {
        for (std::size_t at = 0; at < text.size(); at += CHUNK) {
            const std::string piece = text.substr(at, CHUNK);
            if (!fake::App().sending.SendText(piece.data(), static_cast<int>(piece.size()))) return false;
        }
        return true;
    }

    // The host reads again: everything until n bytes came, with the program's notifications running;
    // it gives up after a second without progress.
    std::string HostReads(std::size_t n) {
        std::string got;
        for (int idle = 0; idle < 200 && got.size() < n;) {
            const std::size_t before = got.size();
            got += ReadWaiting(host);
            fake::PumpSockets(5);
            idle = got.size() > before ? 0 : idle + 1;
        }
        return got;
    }

    TestHome home;
    int port = 0;
    int listener = NO_SOCKET;
    int host = NO_SOCKET;
};

// The host stops reading while a lot is typed: what the socket does not take waits, the socket is
// watched for writability only while something waits, and all of it arrives in order.
TEST_F(NetQueue, AHostThatStopsReadingGetsEverythingInOrder) {
    Connect();
    EXPECT_EQ(Watch(), plat::WATCH_READ);
    const std::string input = Pattern(INPUT_BYTES);
    ASSERT_TRUE(Type(input));
    ASSERT_GT(fake::App().connection.telnet.Queued(), 0u) << "the socket took everything: the test proves nothing";
    EXPECT_EQ(Watch(), plat::WATCH_READ_WRITE);
    EXPECT_EQ(HostReads(input.size()), input);
    EXPECT_EQ(fake::App().connection.telnet.Queued(), 0u);
    EXPECT_EQ(Watch(), plat::WATCH_READ);
    EXPECT_EQ(Beeps(), 0);
}

// Typed while the connect is under way: the bytes go out once it is made, in order.
TEST_F(NetQueue, TypingAheadOfTheConnectWaitsForIt) {
    ASSERT_EQ(fake::App().connection.ConnectToHost(), 1);
    fake::App().editor.SendChar('a');
    ASSERT_TRUE(fake::App().sending.SendText("bc", 2));
    EXPECT_EQ(fake::App().connection.telnet.Queued(), 3u);
    ASSERT_TRUE(Pump([] { return fake::App().connection.connected == 1; }));
    host = AcceptConnection(listener);
    ASSERT_NE(host, NO_SOCKET);
    fake::App().editor.SendChar('d');
    EXPECT_EQ(ReadBytes(host, 4), "abcd");
}

// Option replies wait behind typed bytes and typed bytes behind replies: the wire has them in the order
// they were made, and a reply is never refused, also when the input's room is used up.
TEST_F(NetQueue, RepliesAndTypedBytesShareTheQueueAndRepliesAreNeverRefused) {
    Connect();
    const std::string input = Pattern(INPUT_BYTES);
    ASSERT_TRUE(Type(input));
    ASSERT_GT(fake::App().connection.telnet.Queued(), 0u);
    const std::uint64_t read = fake::App().connection.telnet.BytesRead();
    ASSERT_TRUE(SendAllBytes(host, std::string("\xff\xfd\x18", 3)));  // DO TTYPE
    ASSERT_TRUE(Pump([&] { return fake::App().connection.telnet.BytesRead() == read + 3; }));
    fake::App().editor.SendChar('z');
    const std::string reply("\xff\xfb\x18", 3);  // WILL TTYPE
    EXPECT_EQ(HostReads(input.size() + 4), input + reply + "z");

    // The room for input used up: a request is still answered.
    const std::string block = input.substr(0, 64 * 1024);
    std::string typed;
    while (fake::App().sending.SendText(block.data(), static_cast<int>(block.size()))) typed += block;
    const std::uint64_t readThen = fake::App().connection.telnet.BytesRead();
    ASSERT_TRUE(SendAllBytes(host, std::string("\xff\xfd\x18", 3)));
    ASSERT_TRUE(Pump([&] { return fake::App().connection.telnet.BytesRead() == readThen + 3; }));
    EXPECT_EQ(HostReads(typed.size() + 3), typed + reply);
}

// Input that would grow what waits past its bound is refused whole, with a beep and a log line; a
// smaller one that fits is still taken. The end of the connection drops what waits.
TEST_F(NetQueue, InputPastTheBoundIsRefusedWholeAndTheEndDropsTheQueue) {
    Connect();
    const std::string block = Pattern(64 * 1024);
    while (fake::App().connection.telnet.HasRoomFor(static_cast<int>(block.size())))
        ASSERT_TRUE(fake::App().sending.SendText(block.data(), static_cast<int>(block.size())));
    const std::size_t queued = fake::App().connection.telnet.Queued();
    ASSERT_LE(queued, OUT_LIMIT);
    const int room = static_cast<int>(OUT_LIMIT - queued);
    const std::string paste(static_cast<std::size_t>(room) + 1, 'p');
    EXPECT_FALSE(fake::App().sending.SendText(paste.data(), static_cast<int>(paste.size())));
    EXPECT_EQ(fake::App().connection.telnet.Queued(), queued);  // nothing of it was taken
    EXPECT_EQ(Beeps(), 1);
    EXPECT_NE(home.LogText().find("Input refused: the host is not reading\n"), std::string::npos);
    EXPECT_EQ(fake::App().editor.SendChar('k'), room >= 1 ? 1 : 0);

    fake::App().connection.Disconnect();
    EXPECT_EQ(fake::App().connection.telnet.Queued(), 0u);
    EXPECT_FALSE(
            fake::App().sending.SendText(paste.data(), static_cast<int>(paste.size())));  // no connection to send to
    EXPECT_EQ(Beeps(), 2);
}

// After the host has closed, typed bytes do not wait for it.
TEST_F(NetQueue, NothingWaitsForAHostThatClosed) {
    Connect();
    CloseSocket(host);
    host = NO_SOCKET;
    ASSERT_TRUE(Pump([] { return fake::App().connection.connected == 0; }));
    for (int i = 0; i < 100; ++i) fake::App().editor.SendChar('x');
    EXPECT_EQ(fake::App().connection.telnet.Queued(), 0u);
}

}  // namespace
