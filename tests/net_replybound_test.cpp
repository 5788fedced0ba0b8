// The bound on option replies, of the connection alone over a link in memory on the tests' clock: a
// host that sends requests and never reads the replies is held, then closed, with memory bounded; one
// that drains them late gets every reply; one that reads them slowly, with no notice of writability,
// is not closed while it reads; one that stops reading what is sent is not closed for it.
#include <gtest/gtest.h>

#include <string>

#include "tests/connection_fixture.h"

namespace {

// n WILL BINARY requests, and their replies: nine bytes each.
std::string Requests(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string("\xff\xfb\x00", 3);
    return s;
}

std::string Replies(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string("\xff\xfb\x00\xff\xfd\x00\xff\xfb\x18", 9);
    return s;
}

class ReplyBound : public ConnectionTest {
protected:
    void SetUp() override { ConnectInMemory(); }

    bool Waiting() { return Running(TIMER_REPLIES); }
    // A second passes, and the replies' timer ticks while it runs.
    void Second() {
        fake::Rec().now += 1000;
        if (Waiting()) connection.RepliesTick();
    }
    // The bytes that wait in the link are read again, as a socket's level-triggered readiness tells.
    void ReadsGoOn() {
        if (!connection.telnet.ReadsHeld() && !peer.toSession.empty()) peer.Deliver("");
    }
};

// Nobody reads: the replies fill their room, reads stop with the requests unread, and once ten seconds
// passed in which the host took nothing the connection is closed with the reason in words. Nothing
// waits past the room.
TEST_F(ReplyBound, AHostThatNeverReadsTheRepliesIsHeldThenClosed) {
    peer.room = 0;
    const int blocks = 100;  // 200 KiB of requests: 600 KiB of replies
    for (int i = 0; i < blocks; ++i) {
        peer.Deliver(Requests(682));
        ASSERT_LE(connection.telnet.Queued(), REPLY_LIMIT);
    }
    EXPECT_FALSE(peer.wantReads);
    EXPECT_TRUE(connection.telnet.ReadsHeld());
    EXPECT_GT(peer.toSession.size(), 80u * 2046u);  // held unread in the link
    ASSERT_TRUE(Waiting());
    EXPECT_EQ(fake::Rec().timers[TIMER_REPLIES], 1000);
    for (int second = 1; second < 10; ++second) Second();
    EXPECT_EQ(connection.connected, 1);

    Second();
    EXPECT_EQ(connection.connected, 0);
    EXPECT_TRUE(peer.closed);
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(connection.telnet.Queued(), 0u);
    EXPECT_EQ(connection.telnet.Socket(), NO_SOCKET);
    EXPECT_EQ(Title(), "pelorin - myhost:23 (closed)");
    EXPECT_EQ(Status(), "Closed: the host sends requests but does not read the replies");
    EXPECT_NE(home.LogText().find("Closed: the host sends requests but does not read the replies\n"),
              std::string::npos);
}

// A host that reads again: each drain starts the ten seconds again, room for a read's replies lets
// reading go on at once, and every request is answered byte for byte, repeats included.
TEST_F(ReplyBound, RepliesDrainedLateAreAllThereAndReadingGoesOn) {
    peer.room = 0;
    const int blocks = 40;
    for (int i = 0; i < blocks; ++i) peer.Deliver(Requests(682));
    ASSERT_TRUE(connection.telnet.ReadsHeld());
    const std::size_t unread = peer.toSession.size();

    for (int second = 1; second <= 9; ++second) Second();
    peer.Drain(100);  // a little: still held, and the ten seconds start again
    for (int second = 1; second <= 9; ++second) Second();
    EXPECT_TRUE(connection.telnet.ReadsHeld());
    EXPECT_EQ(connection.connected, 1);
    EXPECT_EQ(peer.toSession.size(), unread);

    std::string got = peer.Take();
    for (int round = 0; round < 1000 && (connection.telnet.ReadsHeld() || !peer.toSession.empty()); ++round) {
        peer.Drain(64 * 1024);
        got += peer.Take();
        if (!connection.telnet.ReadsHeld() && !peer.toSession.empty()) peer.Deliver("");
    }
    got += peer.Take();
    EXPECT_TRUE(peer.toSession.empty());
    EXPECT_FALSE(Waiting());
    EXPECT_TRUE(peer.wantReads);
    EXPECT_EQ(got.size(), Replies(682).size() * blocks);
    EXPECT_EQ(got, [&] {
        std::string all;
        for (int i = 0; i < blocks; ++i) all += Replies(682);
        return all;
    }());
    EXPECT_EQ(connection.connected, 1);
}

// A host that reads the replies slowly but steadily, each second a little and never enough for a
// notice of writability: the link's writes tried each second find what it took, so it is not closed
// while it reads, and gets every reply in order; once it stops, it is closed ten seconds after the
// last byte it took, never earlier.
TEST_F(ReplyBound, AHostThatReadsSlowlyButSteadilyIsNotClosed) {
    peer.room = 0;
    const int blocks = 40;
    for (int i = 0; i < blocks; ++i) peer.Deliver(Requests(682));
    ASSERT_TRUE(connection.telnet.ReadsHeld());
    std::string all;
    for (int i = 0; i < blocks; ++i) all += Replies(682);

    std::string got;
    for (int second = 1; second <= 30; ++second) {
        peer.DrainUntold(2000);
        Second();
        ReadsGoOn();
        got += peer.Take();
        ASSERT_EQ(connection.connected, 1) << "closed after " << second << " s of steady reading";
        ASSERT_LE(connection.telnet.Replies(), REPLY_LIMIT);
    }
    EXPECT_EQ(got.size(), 30u * 2000u);
    EXPECT_TRUE(got == all.substr(0, got.size()));
    EXPECT_TRUE(connection.telnet.ReadsHeld());

    int closedAfter = 0;
    for (int second = 1; second <= 20 && connection.connected; ++second) {
        Second();
        ReadsGoOn();
        closedAfter = second;
    }
    EXPECT_EQ(closedAfter, 10);
    EXPECT_EQ(connection.link.state, LinkState::RepliesUnread);
    EXPECT_FALSE(Waiting());
}

// A host that stops reading what is sent (a paste): the input waits within its own bound, the host's
// output is still read and told, and nothing closes the connection.
TEST_F(ReplyBound, AHostThatStopsReadingAPasteIsNotClosed) {
    peer.room = 0;
    const std::string block(64 * 1024, 'p');
    while (connection.HasRoomFor(static_cast<int>(block.size()))) Send(block);
    EXPECT_GT(connection.telnet.Queued(), OUT_LIMIT - block.size());
    peer.Deliver("still here\r\n" + Requests(3));
    EXPECT_TRUE(peer.toSession.empty());
    EXPECT_TRUE(peer.wantReads);
    EXPECT_FALSE(Waiting());
    EXPECT_EQ(connection.telnet.Replies(), Replies(3).size());
    EXPECT_EQ(told.data, "still here\r\n");
    EXPECT_EQ(connection.connected, 1);
}

}  // namespace
