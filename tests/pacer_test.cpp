// The pacer against scripted hosts: when each line goes, for hosts that prompt, echo and work, only
// echo, never echo or answer in pieces, and in the delay mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/Pacer.h"

namespace {

// What the host sends after each line arrives: bytes, so many ms after it.
struct Reply {
    int after;
    std::string bytes;
};

// Runs three lines through the pacer against the host, moving the clock from event to event; returns
// when each line went, and the moment the paste was over in done.
std::vector<std::int64_t> SendTimes(const PaceTimes& times, const std::vector<Reply>& replies, std::int64_t& done) {
    Pacer pacer;
    pacer.Start({"ls\r", "pwd\r", "date\r"}, times);
    std::multimap<std::int64_t, std::string> host;
    std::vector<std::int64_t> sent;
    std::int64_t now = 0;
    std::uint64_t taken = 0;  // a link that takes every line at once
    for (int step = 0; step < 100; ++step) {
        while (pacer.Due(now)) {
            sent.push_back(now);
            for (const Reply& r : replies) host.emplace(now + r.after, r.bytes);
            taken += pacer.Next().size();
            pacer.Gone(now, taken);
            pacer.LinkTook(taken);
        }
        if (pacer.Done(now)) {
            done = now;
            return sent;
        }
        std::int64_t next = pacer.Deadline();
        if (!host.empty() && (next == Pacer::NEVER || host.begin()->first < next)) next = host.begin()->first;
        EXPECT_NE(next, Pacer::NEVER);
        now = std::max(now, next);
        for (auto it = host.begin(); it != host.end() && it->first <= now; it = host.erase(it))
            pacer.HostBytes(reinterpret_cast<const std::uint8_t*>(it->second.data()),
                            static_cast<int>(it->second.size()), now);
    }
    ADD_FAILURE() << "the paste never ended";
    return sent;
}

TEST(Pacer, EachLineGoesWhenTheHostHasAnswered) {
    const PaceTimes prompt{PasteMode::Prompt, 50, 1500, 500};
    struct Case {
        const char* what;
        PaceTimes times;
        std::vector<Reply> replies;
        std::vector<std::int64_t> sent;
        std::int64_t done;
    };
    const Case cases[] = {
        {"the echo and the prompt at once: the quiet after it", prompt, {{5, "x\r\n> "}}, {0, 55, 110}, 165},
        {"the echo, a busy spell, then the prompt", prompt, {{1, "x\r\n"}, {300, "> "}}, {0, 350, 700}, 1050},
        {"the echo of the text first, its line end later", prompt, {{1, "x"}, {40, "\r\n"}, {90, "> "}},
         {0, 140, 280}, 420},
        {"an echo and no prompt: the wait after its last byte", prompt, {{1, "x\r\n"}}, {0, 1501, 3002}, 4503},
        {"nothing at all: one wait, then the rest unpaced", prompt, {}, {0, 1500, 1500}, 1500},
        {"a long reply in pieces closer than the quiet", prompt,
         {{1, "\r\n"}, {100, "part one "}, {130, "part two "}, {170, "\r\n> "}}, {0, 220, 440}, 660},
        {"the delay mode keeps its delay, whatever the host says", {PasteMode::Delay, 50, 1500, 200},
         {{1, "x\r\n"}, {300, "> "}}, {0, 200, 400}, 600},
        {"no pacing", {PasteMode::None, 50, 1500, 500}, {{1, "x\r\n> "}}, {0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::int64_t done = -1;
        EXPECT_EQ(SendTimes(c.times, c.replies, done), c.sent);
        EXPECT_EQ(done, c.done);
    }
}

// Progress counts the line going or being answered; a last line without a line end needs no answer. A
// line is sent once the link has taken all of it, and the paste is over only then.
TEST(Pacer, ProgressALastLineWithoutALineEndAndLinesTheLinkHasNotTaken) {
    Pacer pacer;
    pacer.Start({"a\r", "bcd"}, PaceTimes{});
    EXPECT_TRUE(pacer.Active());
    EXPECT_EQ(pacer.Current(), 1);
    pacer.LinkTook(100);  // what the link took before the paste
    ASSERT_TRUE(pacer.Due(0));
    pacer.Gone(0, 102);
    pacer.LinkTook(101);  // the link took "a" of it
    EXPECT_EQ(pacer.Current(), 1);
    EXPECT_EQ(pacer.Sent(), 0);
    EXPECT_EQ(pacer.Unsent(), 2);
    EXPECT_EQ(pacer.Left(), 1);
    EXPECT_EQ(pacer.UntakenBytes(), 1u);
    EXPECT_FALSE(pacer.Due(10));
    const std::string answer = "a\r\n> ";
    pacer.HostBytes(reinterpret_cast<const std::uint8_t*>(answer.data()), static_cast<int>(answer.size()), 10);
    EXPECT_FALSE(pacer.Due(59));
    ASSERT_TRUE(pacer.Due(60));
    pacer.Gone(60, 107);  // two bytes of replies waited before it
    EXPECT_EQ(pacer.Current(), 2);
    EXPECT_EQ(pacer.Left(), 0);
    EXPECT_EQ(pacer.Unsent(), 2);
    EXPECT_EQ(pacer.UntakenBytes(), 4u);
    EXPECT_TRUE(pacer.Answered(60));
    EXPECT_FALSE(pacer.Done(60));
    pacer.LinkTook(105);
    EXPECT_EQ(pacer.Unsent(), 1);
    EXPECT_EQ(pacer.UntakenBytes(), 2u);
    EXPECT_FALSE(pacer.Done(60));
    pacer.LinkTook(107);
    EXPECT_EQ(pacer.Unsent(), 0);
    EXPECT_EQ(pacer.UntakenBytes(), 0u);
    EXPECT_TRUE(pacer.Done(60));
    pacer.Hold("k", 1);
    EXPECT_EQ(pacer.Held(), "k");
    pacer.Stop();
    EXPECT_FALSE(pacer.Active());
    EXPECT_EQ(pacer.Held(), "");
    EXPECT_EQ(pacer.Deadline(), Pacer::NEVER);
}

}  // namespace
