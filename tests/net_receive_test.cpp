// The socket link's receive buffer over TCP on loopback: one system call takes all that waits for many
// reads, a read gets as much as a read of the socket would have, and a reset met behind bytes that
// wait is told once they are read.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/SocketLink.h"
#include "net/TelnetSession.h"
#include "tests/support/Loopback.h"

namespace {

// What a link tells, by name.
struct Told : LinkEvents {
    std::vector<std::string> events;
    void LinkConnected() override { events.push_back("connected"); }
    void LinkReadable() override { events.push_back("readable"); }
    void LinkWritable() override { events.push_back("writable"); }
    void LinkSecured(const TlsOutcome&) override { events.push_back("secured"); }
    void LinkEnded(const LinkEnd& end) override {
        static const char* const CAUSES[] = {"closed", "reset", "failed", "tls failed", "certificate changed"};
        events.push_back(CAUSES[end.cause]);
    }
};

class ReceiveBufferTest : public testing::Test {
protected:
    void SetUp() override {
        listener = ListenLoopback(port);
        ASSERT_TRUE(SocketPairOnLoopback());
        MakeNonBlocking(near);
        link = std::make_unique<SocketLink>(near, watches);
    }
    void TearDown() override {
        link->Close();
        if (far != NO_SOCKET) CloseSocket(far);
        CloseSocket(listener);
    }

    bool SocketPairOnLoopback() {
        SocketAddress address;
        if (!NumericAddress("127.0.0.1", port, address)) return false;
        near = OpenSocket(address);
        if (near == NO_SOCKET || ConnectSocket(near, address) != 0) return false;
        far = AcceptConnection(listener);
        return far != NO_SOCKET;
    }

    // The host sends n bytes, and they have all come.
    void Arrive(int n) {
        std::string bytes;
        for (int i = 0; i < n; ++i) bytes += static_cast<char>('a' + (sent + i) % 26);
        sent += n;
        ASSERT_TRUE(SendAllBytes(far, bytes));
        ASSERT_TRUE(WaitForBytes(near, n));
    }

    // The sizes of the reads until one gets nothing.
    std::vector<int> ReadAll() {
        std::vector<int> sizes;
        std::uint8_t buffer[RX_SIZE];
        for (int got; (got = link->Read(buffer, RX_SIZE)) > 0;) sizes.push_back(got);
        return sizes;
    }

    int port = 0;
    int listener = NO_SOCKET;
    int near = NO_SOCKET;
    int far = NO_SOCKET;
    int sent = 0;
    plat::WindowHandle window = nullptr;
    SocketWatches watches{window};
    std::unique_ptr<SocketLink> link;
};

TEST_F(ReceiveBufferTest, OneCallTakesAllThatWaitsForTheReadsOfIt) {
    Arrive(ReceiveBuffer::SIZE);
    std::uint8_t buffer[RX_SIZE];
    ASSERT_EQ(link->Read(buffer, RX_SIZE), RX_SIZE);
    EXPECT_EQ(link->Received(), static_cast<std::uint64_t>(ReceiveBuffer::SIZE));
    EXPECT_EQ(BytesWaiting(near), 0);
    EXPECT_TRUE(link->Buffered());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");
    EXPECT_EQ(ReadAll(), std::vector<int>(ReceiveBuffer::SIZE / RX_SIZE - 1, RX_SIZE));
    EXPECT_FALSE(link->Buffered());
    EXPECT_EQ(link->Received(), static_cast<std::uint64_t>(ReceiveBuffer::SIZE));
}

// 952 bytes wait in the link when 3000 more come: the read takes them and 1096 of the socket's, as a
// read of the socket would have taken 2048; the bytes come in the order they were sent.
TEST_F(ReceiveBufferTest, AReadGetsAsMuchAsTheSocketHeld) {
    Arrive(3000);
    std::uint8_t buffer[RX_SIZE];
    ASSERT_EQ(link->Read(buffer, RX_SIZE), RX_SIZE);
    Arrive(3000);
    std::string got(reinterpret_cast<char*>(buffer), RX_SIZE);
    std::vector<int> sizes;
    for (int n; (n = link->Read(buffer, RX_SIZE)) > 0;) {
        sizes.push_back(n);
        got.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
    }
    EXPECT_EQ(sizes, (std::vector<int>{RX_SIZE, 6000 - 2 * RX_SIZE}));
    ASSERT_EQ(got.size(), 6000u);
    for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], static_cast<char>('a' + i % 26)) << i;
}

// The reset comes while bytes wait in the link: they are read first, then every read fails, and the
// socket's end, which no longer carries the reset, is told as one.
TEST_F(ReceiveBufferTest, AResetBehindBytesThatWaitIsToldOnceTheyAreRead) {
    if (!ResetsReachThePeer()) GTEST_SKIP() << "a test host here cannot reset a connection";
    Arrive(3000);
    std::uint8_t buffer[RX_SIZE];
    ASSERT_EQ(link->Read(buffer, RX_SIZE), RX_SIZE);
    ResetSocket(far);
    far = NO_SOCKET;
    ASSERT_TRUE(WaitReadable(near, 5000));
    EXPECT_EQ(link->Read(buffer, RX_SIZE), 3000 - RX_SIZE);
    EXPECT_EQ(link->Read(buffer, RX_SIZE), -1);
    EXPECT_EQ(link->Read(buffer, RX_SIZE), -1);
    Told told;
    link->SocketEvent(told, SN_CLOSE, 0);
    EXPECT_EQ(told.events, std::vector<std::string>{"reset"});
}

}  // namespace
