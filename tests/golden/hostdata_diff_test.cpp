// The host's output through the fast path (logging off) and byte by byte (logging on) leaves the same
// state after every read, whatever the sizes of the reads and whatever keys come between them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/golden/Streams.h"
#include "tests/golden/Trace.h"

namespace {

// The state and the seam calls after every read and key; the log is left out.
std::vector<std::string> States(const golden::Stream& s, const std::vector<std::size_t>& reads, bool logging) {
    golden::StreamRun run(s.pool, logging);
    golden::Follower follow;
    follow.Skip();
    std::vector<std::string> states;
    run.Run(s.steps, reads, [&](const std::string& what) {
        states.push_back(what + "\n" + golden::StateText() + follow.TakeCalls());
    });
    return states;
}

class HostDataPaths : public ::testing::TestWithParam<golden::Stream> {};

TEST_P(HostDataPaths, LeaveTheSameStateAfterEveryRead) {
    const std::vector<std::vector<std::size_t>> patterns = {
        {1, 2, 3}, {2048}, {3, 64, 2048, 5}, {79, 80, 81}, {1000, 1, 141}};
    for (const std::vector<std::size_t>& reads : patterns) {
        SCOPED_TRACE("reads of " + std::to_string(reads[0]) + " bytes and on");
        const std::vector<std::string> byByte = States(GetParam(), reads, true);
        const std::vector<std::string> fast = States(GetParam(), reads, false);
        ASSERT_EQ(byByte.size(), fast.size());
        for (std::size_t i = 0; i < byByte.size(); ++i)
            ASSERT_TRUE(byByte[i] == fast[i]) << "after step " << i << "\n" << golden::FirstDifference(byByte[i], fast[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, HostDataPaths, ::testing::ValuesIn(golden::Streams()),
                         [](const ::testing::TestParamInfo<golden::Stream>& p) {
                             std::string n;
                             for (char c : p.param.name) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return n;
                         });

}  // namespace
