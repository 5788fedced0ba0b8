// Fuzz target for the telnet filter: any bytes, cut into reads of any size, keep the filter bounded,
// and the replies bounded in the outgoing queue of a host that does not read them.
//
// The first input byte chooses the read size (1 to 256, or whole blocks of 2048 when 0); the rest is
// filtered read by read through one session whose link is in memory. The host takes nothing, so the
// replies wait; where they would leave no room for another read's replies, reads stop as the
// application's do, and the host then takes a few bytes before the next read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "net/TelnetSession.h"
#include "tests/support/MemoryLink.h"

namespace {

constexpr std::size_t DRAIN = 1000;  // what the host takes once reads were held

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    MemoryPeer peer;
    peer.room = 0;
    TelnetSession t;
    t.Attach(std::make_unique<MemoryLink>(peer));
    const std::size_t step = data[0] == 0 ? RX_SIZE : data[0];
    std::uint8_t dst[RX_SIZE];
    for (std::size_t at = 1; at < size; at += step) {
        while (!t.HasRoomForReplies()) {
            peer.Drain(DRAIN);
            t.Flush();
        }
        const std::size_t waiting = t.Queued();
        const int len = static_cast<int>(size - at < step ? size - at : step);
        const int n = t.Filter(data + at, len, dst);
        Check(n >= 0 && n <= len);
        Check(t.State() >= TS_DATA && t.State() <= TS_SB_DATA);
        for (int i = 0; i < n; ++i) Check(dst[i] != TN_IAC);  // an IAC never reaches the data
        Check(t.Queued() == t.Replies());                       // nothing but replies was sent
        Check(t.Queued() - waiting <= READ_REPLIES);            // one read makes at most that much
        Check(t.Replies() <= REPLY_LIMIT);
        Check(peer.written.empty() || static_cast<std::uint8_t>(peer.written[0]) == TN_IAC);
        peer.Take();
    }
    return 0;
}
