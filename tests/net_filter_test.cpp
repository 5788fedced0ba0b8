// The telnet filter over a link in memory: data it leaves, replies it sends, commands split over reads,
// and hostile input.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "net/Sockets.h"
#include "net/TelnetSession.h"
#include "tests/support/MemoryLink.h"

namespace {

using Bytes = std::vector<int>;

const Bytes TTYPE_IS_DUMB = {255, 250, 24, 0, 100, 117, 109, 98, 255, 240};

// A session whose link is in memory; the peer shows what the session sent.
class Wire {
public:
    Wire() { session.Attach(std::make_unique<MemoryLink>(peer)); }
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    // Filters one read; returns its data bytes.
    Bytes Read(const Bytes& block) {
        std::vector<std::uint8_t> src(block.begin(), block.end());
        std::uint8_t dst[RX_SIZE];
        int n = session.Filter(src.data(), static_cast<int>(src.size()), dst);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, static_cast<int>(src.size()));
        return Bytes(dst, dst + n);
    }

    // Everything sent since the last call.
    Bytes Sent() {
        Bytes out;
        for (char c : peer.Take()) out.push_back(static_cast<unsigned char>(c));
        return out;
    }

    MemoryPeer peer;
    TelnetSession session;
};

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct FilterCase {
    const char* what;
    Bytes in;
    Bytes data;
    Bytes sent;
};

const std::vector<FilterCase>& Cases() {
    static const std::vector<FilterCase> cases = {
        {"WILL ECHO", {255, 251, 1}, {}, {255, 253, 1, 255, 253, 3}},
        {"WILL BINARY", {255, 251, 0}, {}, {255, 251, 0, 255, 253, 0, 255, 251, 24}},
        {"WILL SGA is refused with WONT", {255, 251, 3}, {}, {255, 252, 3}},
        {"WILL ENCRYPT", {255, 251, 38}, {}, {255, 254, 38}},
        {"WILL NAWS", {255, 251, 31}, {}, {255, 252, 31}},
        {"DO TTYPE", {255, 253, 24}, {}, {255, 251, 24}},
        {"DO BINARY", {255, 253, 0}, {}, {255, 251, 0}},
        {"DO NAWS", {255, 253, 31}, {}, {255, 252, 31}},
        {"DO ECHO", {255, 253, 1}, {}, {255, 252, 1}},
        {"DO SGA", {255, 253, 3}, {}, {255, 252, 3}},
        {"WONT and DONT get no answer", {255, 252, 1, 255, 254, 3}, {}, {}},
        {"TTYPE SEND", {255, 250, 24, 1, 255, 240}, {}, TTYPE_IS_DUMB},
        {"TTYPE qualifier is not examined", {255, 250, 24, 0, 255, 240}, {}, TTYPE_IS_DUMB},
        {"SE without IAC ends it", {255, 250, 24, 1, 'x', 240, 'y'}, {'y'}, TTYPE_IS_DUMB},
        {"other subnegotiation swallowed", {255, 250, 31, 0, 80, 0, 24, 255, 240}, {}, {}},
        {"commands inside a subnegotiation are skipped", {255, 250, 31, 0, 255, 251, 1, 255, 253, 24, 255, 240, 'z'},
         {'z'}, {}},
        {"go-ahead between letters", {'A', 255, 249, 'B'}, {'A', 'B'}, {}},
        {"doubled IAC gives no data", {'A', 255, 255, 'B'}, {'A', 'B'}, {}},
        {"data around requests, replies in order",
         {'a', 255, 253, 24, 'b', 255, 251, 1, 'c'},
         {'a', 'b', 'c'},
         {255, 251, 24, 255, 253, 1, 255, 253, 3}},
        {"a request is answered every time", {255, 253, 24, 255, 253, 24}, {}, {255, 251, 24, 255, 251, 24}},
        {"ok CR LF", {'o', 'k', 13, 10}, {'o', 'k', 13, 10}, {}},
        {"empty read", {}, {}, {}},
    };
    return cases;
}

TEST(TelnetFilter, Table) {
    for (const FilterCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        Wire w;
        EXPECT_EQ(w.Read(c.in), c.data);
        EXPECT_EQ(w.Sent(), c.sent);
        EXPECT_EQ(w.session.State(), TS_DATA);
    }
}

TEST(TelnetFilter, EveryDataByteButIacPassesUnchanged) {
    Wire w;
    Bytes all;
    for (int b = 0; b <= 254; ++b) all.push_back(b);
    EXPECT_EQ(w.Read(all), all);
    EXPECT_EQ(w.Sent(), Bytes{});
}

// A command split over two reads (or read a byte at a time) is answered as if it came in one.
TEST(TelnetFilter, SplitCommandsMatchOneRead) {
    const std::vector<FilterCase> whole = {
        {"DO TTYPE", {'x', 255, 253, 24, 'y'}, {'x', 'y'}, {255, 251, 24}},
        {"WILL ECHO", {'x', 255, 251, 1, 'y'}, {'x', 'y'}, {255, 253, 1, 255, 253, 3}},
        {"TTYPE subnegotiation", {'x', 255, 250, 24, 1, 255, 240, 'y'}, {'x', 'y'}, TTYPE_IS_DUMB},
    };
    for (const FilterCase& c : whole) {
        for (std::size_t cut = 0; cut <= c.in.size(); ++cut) {
            SCOPED_TRACE(std::string(c.what) + ", cut at " + std::to_string(cut));
            Wire w;
            Bytes first = w.Read(Bytes(c.in.begin(), c.in.begin() + cut));
            Bytes second = w.Read(Bytes(c.in.begin() + cut, c.in.end()));
            EXPECT_EQ(Concat({first, second}), c.data);
            EXPECT_EQ(w.Sent(), c.sent);
        }
        SCOPED_TRACE(std::string(c.what) + ", a byte at a time");
        Wire w;
        Bytes data;
        for (int b : c.in) data = Concat({data, w.Read({b})});
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(w.Sent(), c.sent);
    }
}

TEST(TelnetFilter, EmptyAndNegativeReadsChangeNothing) {
    Wire w;
    w.Read({255, 250});
    std::uint8_t dst[1] = {0x55};
    const std::uint8_t src[1] = {'a'};
    EXPECT_EQ(w.session.Filter(src, 0, dst), 0);
    EXPECT_EQ(w.session.Filter(src, -1, dst), 0);
    EXPECT_EQ(dst[0], 0x55);
    EXPECT_EQ(w.session.State(), TS_SB);
    EXPECT_EQ(w.Sent(), Bytes{});
}

// A subnegotiation without an end swallows everything, sends nothing and keeps no more than its state;
// the next SE brings the filter back to data.
TEST(TelnetFilterBadInput, EndlessSubnegotiationEndsAtNextSe) {
    Wire w;
    EXPECT_EQ(w.Read({255, 250, 24, 1}), Bytes{});
    Bytes block;
    for (int i = 0; i < RX_SIZE; ++i) block.push_back(i % 256 == 240 ? 241 : i % 256);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(w.Read(block), Bytes{});
    EXPECT_EQ(w.session.State(), TS_SB_DATA);
    EXPECT_EQ(w.Sent(), Bytes{});
    EXPECT_EQ(w.Read({240, 'o', 'k'}), (Bytes{'o', 'k'}));
    EXPECT_EQ(w.session.State(), TS_DATA);
    EXPECT_EQ(w.Sent(), TTYPE_IS_DUMB);
}

// Every request is answered in full, also once the host takes no more: the replies wait, in order,
// and once they would not leave room for another read's replies the session says so. Typed input
// keeps its own room beside them.
TEST(TelnetFilterBadInput, FloodOfRequestsWaitsWhole) {
    Wire w;
    Bytes some, expected;
    for (int i = 0; i < 40; ++i) {
        some = Concat({some, {255, 251, 1, 255, 253, 24}});
        expected = Concat({expected, {255, 253, 1, 255, 253, 3, 255, 251, 24}});
    }
    EXPECT_EQ(w.Read(Concat({some, {'h', 'i'}})), (Bytes{'h', 'i'}));
    EXPECT_EQ(w.Sent(), expected);

    Bytes full;
    Bytes replies;
    while (full.size() + 3 <= RX_SIZE) {
        full = Concat({full, {255, 251, 0}});
        replies = Concat({replies, {255, 251, 0, 255, 253, 0, 255, 251, 24}});
    }
    w.peer.room = 0;  // nobody reads the replies
    int reads = 0;
    while (w.session.HasRoomForReplies()) {
        ASSERT_EQ(w.Read(full), Bytes{});
        ++reads;
        ASSERT_LE(w.session.Replies(), REPLY_LIMIT);
    }
    EXPECT_EQ(w.session.Replies(), replies.size() * static_cast<std::size_t>(reads));
    EXPECT_GT(w.session.Replies() + READ_REPLIES, REPLY_LIMIT);
    EXPECT_TRUE(w.peer.wantWrites);
    EXPECT_TRUE(w.session.HasRoomFor(static_cast<int>(OUT_LIMIT)));  // the replies are not the input's
    EXPECT_FALSE(w.session.HasRoomFor(static_cast<int>(OUT_LIMIT) + 1));

    const std::string typed = "typed";
    EXPECT_EQ(w.session.SendBytes(reinterpret_cast<const std::uint8_t*>(typed.data()), 5), 5);
    w.peer.room = std::numeric_limits<std::size_t>::max();
    w.session.Flush();
    Bytes all;
    for (int i = 0; i < reads; ++i) all = Concat({all, replies});
    all = Concat({all, {'t', 'y', 'p', 'e', 'd'}});
    EXPECT_EQ(w.Sent(), all);
    EXPECT_EQ(w.session.Replies(), 0u);
    EXPECT_EQ(w.session.Queued(), 0u);
    EXPECT_FALSE(w.peer.wantWrites);
}

// Any byte in any state keeps the filter in its nine states with at most one data byte, and
// two more bytes and an SE always bring it back to data. Each state is reached by the bytes that lead
// to it (a subnegotiation's of the terminal type).
TEST(TelnetFilterBadInput, EveryByteInEveryState) {
    const Bytes leadTo[] = {{}, {255}, {255, 251}, {255, 252}, {255, 253}, {255, 254}, {255, 250}, {255, 250, 24},
                            {255, 250, 24, 1}};
    Wire w;
    for (int state = TS_DATA; state <= TS_SB_DATA; ++state) {
        for (int b = 0; b <= 255; ++b) {
            SCOPED_TRACE("state " + std::to_string(state) + " byte " + std::to_string(b));
            w.Read(leadTo[state]);
            ASSERT_EQ(w.session.State(), state);
            Bytes data = w.Read({b});
            EXPECT_LE(data.size(), state == TS_DATA && b != 255 ? 1u : 0u);
            EXPECT_GE(w.session.State(), TS_DATA);
            EXPECT_LE(w.session.State(), TS_SB_DATA);
            w.Read({0, 0, 240});
            EXPECT_EQ(w.session.State(), TS_DATA);
            w.Sent();
        }
    }
}

TEST(TelnetFilterBadInput, WithoutSocketRepliesAndSendsTouchNothing) {
    TelnetSession t;
    ASSERT_EQ(t.Socket(), NO_SOCKET);
    const std::uint8_t src[] = {255, 253, 24, 'a', 255, 250, 24, 1, 255, 240};
    std::uint8_t dst[RX_SIZE];
    errno = 0;
    EXPECT_EQ(t.Filter(src, sizeof src, dst), 1);
    EXPECT_EQ(t.SendByte('x'), -1);
    EXPECT_EQ(errno, 0);  // no system call was made
}

}  // namespace
