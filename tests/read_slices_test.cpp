// The read slices on a fake clock, over a fake session whose link reads its socket in large pieces and
// a fake layer of either kind (one that cannot tell an empty socket and paints at once, as on Windows;
// one that can and paints from its loop, as on Qt): when a drain ends, when input is looked for, where
// a paint comes, that a close waits for the data before it, and held, ended and given-up reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/ReadSlices.h"

namespace {

std::int64_t fakeNow = 0;
std::int64_t FakeClock() { return fakeNow; }

constexpr int SOCKET = 7;
constexpr int LINK_ROOM = 65536;  // what the link takes from its socket at once
constexpr int READ_MOST = 2048;   // what a read of the session takes from the link

// The session: a read takes from the link, which first takes what its socket holds when it holds less
// than a read.
struct FakeSession final : SessionReads {
    int socketBytes = 0;
    int linkBytes = 0;
    std::uint64_t received = 0;  // taken from the socket
    int read = 0;                // read by the session
    bool held = false;
    bool errorBox = false;
    int socket = SOCKET;

    bool IsSessionSocket(int fd) const override { return fd == socket; }
    bool ReadsHeld() const override { return held; }
    bool LinkHoldsBytes() const override { return linkBytes > 0; }
    std::uint64_t ReceivedCount() const override { return received; }
    bool InErrorBox() const override { return errorBox; }

    void Read() {
        if (linkBytes < READ_MOST) {
            const int got = std::min(socketBytes, LINK_ROOM - linkBytes);
            socketBytes -= got;
            linkBytes += got;
            received += static_cast<std::uint64_t>(got);
        }
        const int n = std::min(linkBytes, READ_MOST);
        linkBytes -= n;
        read += n;
    }
};

struct FakeLayer final : ReadSlices::Layer {
    FakeSession session;
    bool tellsEmptySocket = false;
    bool paintsAtOnce = true;
    std::int64_t readUs = 100;          // what a read costs on the clock
    std::int64_t inputAt = -1;          // when input comes; -1: never
    std::int64_t paintDueAt = -1;       // when the slot of a paint that waits comes; -1: none waits
    std::function<void()> duringRead;   // what happens in the next read, once
    std::vector<int> looks;             // the reads made before each look for input
    int reads = 0;
    int paints = 0;
    int starts = 0;
    std::vector<std::string> ends;      // "notices", or "close " and its error
    std::vector<ReadSlices::Next> later;

    const SessionReads& Session() const override { return session; }
    bool InputWaits() override {
        looks.push_back(reads);
        return inputAt >= 0 && fakeNow >= inputAt;
    }
    bool SocketReadable(int) override { return !tellsEmptySocket || session.socketBytes > 0; }
    void Read(int) override {
        ++reads;
        session.Read();
        fakeNow += readUs;
        if (duringRead) std::exchange(duringRead, nullptr)();
    }
    bool PaintDue() override { return paintDueAt >= 0 && fakeNow >= paintDueAt; }
    bool PaintNow() override {
        ++paints;
        paintDueAt = -1;
        return paintsAtOnce;
    }
    void DrainStarts(int) override { ++starts; }
    void DrainEnds(int, std::optional<int> close) override {
        ends.push_back(close ? "close " + std::to_string(*close) : "notices");
    }
    void SliceLater(ReadSlices::Next next) override { later.push_back(next); }
};

using Next = ReadSlices::Next;
using Nexts = std::vector<Next>;

TEST(ReadSlices, ADrainEndsOnlyOnceTheLinkAndTheSocketAreEmpty) {
    struct Case {
        const char* name;
        bool tellsEmptySocket;
        int arriving;  // bytes that reach the socket during the second read
        int reads;
    };
    // 5000 bytes are three reads; a layer that cannot tell an empty socket learns it from a fourth.
    const Case cases[] = {{"a read tells the socket empty", false, 0, 4},
                          {"the layer tells the socket empty", true, 0, 3},
                          {"more comes while the link holds bytes", false, 3000, 5},
                          {"more comes, the layer tells", true, 3000, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeNow = 1000000;
        FakeLayer layer;
        layer.tellsEmptySocket = c.tellsEmptySocket;
        layer.session.socketBytes = 5000;
        layer.duringRead = [&] { layer.duringRead = [&] { layer.session.socketBytes += c.arriving; }; };
        ReadSlices slices(layer, FakeClock, SLICE_US);
        slices.DataCame(SOCKET);
        EXPECT_EQ(layer.session.read, 5000 + c.arriving);
        EXPECT_EQ(layer.session.linkBytes, 0) << "no byte stranded in the link";
        EXPECT_EQ(layer.reads, c.reads);
        EXPECT_EQ(layer.starts, 1);
        EXPECT_EQ(layer.ends, std::vector<std::string>{"notices"});
        EXPECT_EQ(layer.later, Nexts{Next::Never});
        EXPECT_FALSE(slices.Draining(SOCKET));
    }
}

TEST(ReadSlices, InputIsLookedForEverySixteenReadsOrTwoMillisecondsAndEndsTheSlice) {
    struct Case {
        std::int64_t readUs;
        std::vector<int> looks;  // in a whole slice of SLICE_US
    };
    const Case cases[] = {{100, {0, 16, 32, 48, 64}}, {300, {0, 7, 14, 21}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readUs);
        fakeNow = 2000000;
        FakeLayer layer;
        layer.readUs = c.readUs;
        layer.session.socketBytes = 100 * LINK_ROOM;
        ReadSlices slices(layer, FakeClock, SLICE_US);
        slices.DataCame(SOCKET);
        EXPECT_EQ(layer.looks, c.looks);
        EXPECT_EQ(layer.reads, static_cast<int>((SLICE_US + c.readUs - 1) / c.readUs)) << "the slice lasts its length";
        EXPECT_EQ(layer.later, Nexts{Next::Soon});
        EXPECT_TRUE(slices.ReadsWait());

        // Input that comes during the next slice ends it at the next look.
        layer.reads = 0;
        layer.looks.clear();
        layer.inputAt = fakeNow + 3 * c.readUs;
        slices.Resume();
        EXPECT_EQ(layer.reads, c.looks[1]);
        EXPECT_EQ(layer.later, (Nexts{Next::Soon, Next::Soon}));
        EXPECT_TRUE(slices.Draining(SOCKET));
    }
}

TEST(ReadSlices, APaintWhoseSlotHasComeIsMadeBetweenReads) {
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "painted at once" : "painted from the layer's loop");
        fakeNow = 3000000;
        FakeLayer layer;
        layer.paintsAtOnce = atOnce;
        layer.session.socketBytes = 100 * LINK_ROOM;
        layer.paintDueAt = fakeNow + 10 * layer.readUs;
        ReadSlices slices(layer, FakeClock, SLICE_US);
        slices.DataCame(SOCKET);
        EXPECT_EQ(layer.paints, 1);
        EXPECT_EQ(layer.reads, atOnce ? SLICE_US / layer.readUs : 10) << "a paint from the loop ends the slice";
        EXPECT_EQ(layer.later, Nexts{Next::Soon});
    }
}

TEST(ReadSlices, ACloseWaitsForTheDataBeforeIt) {
    fakeNow = 4000000;
    {
        SCOPED_TRACE("a close while the drain runs");
        FakeLayer layer;
        layer.session.socketBytes = 50000;
        layer.inputAt = fakeNow;  // the first slice reads nothing
        ReadSlices slices(layer, FakeClock, SLICE_US);
        slices.DataCame(SOCKET);
        ASSERT_EQ(layer.reads, 0);
        EXPECT_TRUE(slices.CloseCame(SOCKET, 10054));
        EXPECT_TRUE(layer.ends.empty());
        layer.inputAt = -1;
        slices.Resume();
        EXPECT_EQ(layer.session.read, 50000);
        EXPECT_EQ(layer.ends, std::vector<std::string>{"close 10054"}) << "and no notices of data after it";
        EXPECT_EQ(layer.starts, 1);
    }
    {
        SCOPED_TRACE("a close while the link holds bytes");
        FakeLayer layer;
        layer.session.linkBytes = 3000;
        ReadSlices slices(layer, FakeClock, SLICE_US);
        EXPECT_TRUE(slices.CloseCame(SOCKET, 0));
        EXPECT_EQ(layer.session.read, 3000);
        EXPECT_EQ(layer.ends, std::vector<std::string>{"close 0"});
    }
    {
        SCOPED_TRACE("a close with nothing before it");
        FakeLayer layer;
        ReadSlices slices(layer, FakeClock, SLICE_US);
        EXPECT_FALSE(slices.CloseCame(SOCKET, 0)) << "handed on at once";
        EXPECT_EQ(layer.starts, 0);
        EXPECT_EQ(layer.reads, 0);
    }
}

TEST(ReadSlices, HeldReadsWaitAndAnEndedSessionEndsTheDrainForGood) {
    fakeNow = 5000000;
    {
        SCOPED_TRACE("reads held for the replies");
        FakeLayer layer;
        layer.session.socketBytes = 20000;
        layer.duringRead = [&] { layer.session.held = true; };
        ReadSlices slices(layer, FakeClock, SLICE_US);
        slices.DataCame(SOCKET);
        EXPECT_EQ(layer.reads, 1);
        EXPECT_EQ(layer.later, Nexts{Next::WhenReadsResume});
        EXPECT_FALSE(slices.ReadsWait()) << "the layer's loop does not spin on them";
        slices.Resume();
        EXPECT_EQ(layer.reads, 1);
        layer.session.held = false;
        slices.Resume();
        EXPECT_EQ(layer.session.read, 20000);
        EXPECT_EQ(layer.ends, std::vector<std::string>{"notices"});
    }
    struct Case {
        const char* name;
        std::function<void(FakeLayer&, ReadSlices&)> end;
    };
    const Case cases[] = {{"the internal-error box", [](FakeLayer& l, ReadSlices&) { l.session.errorBox = true; }},
                          {"another socket is the session's", [](FakeLayer& l, ReadSlices&) { l.session.socket = 9; }},
                          {"the socket given up", [](FakeLayer&, ReadSlices& s) { s.Forget(SOCKET); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLayer layer;
        layer.session.socketBytes = 20000;
        ReadSlices slices(layer, FakeClock, SLICE_US);
        layer.duringRead = [&] { c.end(layer, slices); };
        slices.DataCame(SOCKET);
        EXPECT_EQ(layer.reads, 1);
        EXPECT_FALSE(slices.Draining(SOCKET));
        EXPECT_EQ(layer.later, Nexts{Next::Never});
        EXPECT_TRUE(layer.ends.empty()) << "the notices of data stay off";
        slices.Resume();
        EXPECT_EQ(layer.reads, 1);
    }
}

// Bytes a notice other than of data left in the link start a drain at once; those the read that
// resumes held reads leaves there, once the layer's loop comes back.
TEST(ReadSlices, BytesLeftInTheLinkOutsideADrainAreDrained) {
    fakeNow = 6000000;
    FakeLayer layer;
    ReadSlices slices(layer, FakeClock, SLICE_US);
    layer.session.linkBytes = 3000;
    slices.NoticeTaken(9);
    EXPECT_EQ(layer.reads, 0) << "another socket's notice";
    slices.NoticeTaken(SOCKET);
    EXPECT_EQ(layer.session.read, 3000);
    EXPECT_EQ(layer.ends, std::vector<std::string>{"notices"});

    slices.ReadsWatched(SOCKET);
    layer.session.socketBytes = 9000;
    layer.session.Read();  // the resuming read
    EXPECT_EQ(layer.later.back(), Next::Soon);
    slices.Resume();
    EXPECT_EQ(layer.session.read, 3000 + 9000);
    EXPECT_EQ(layer.session.linkBytes, 0);
    EXPECT_EQ(layer.ends.size(), 2u);
}

}  // namespace
