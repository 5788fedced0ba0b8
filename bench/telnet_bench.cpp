// Telnet filter throughput in bytes per second: plain host output, negotiation that needs no reply,
// and requests that are answered through a socket.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "net/SocketLink.h"
#include "net/TelnetSession.h"

namespace {

// A full read of printable lines, as a line-oriented host sends them.
std::vector<std::uint8_t> PlainBlock() {
    std::vector<std::uint8_t> b;
    const char line[] = "READY. 12:04:51 LISTING OF FILE ALPHA.TEXT, 140 COLUMNS AT MOST\r\n";
    while (b.size() < RX_SIZE) b.push_back(static_cast<std::uint8_t>(line[b.size() % (sizeof line - 1)]));
    return b;
}

// A full read of commands: refusals, go-aheads and a window-size subnegotiation, between a little data.
std::vector<std::uint8_t> NegotiationBlock() {
    const std::vector<std::uint8_t> unit = {255, 252, 1, 255, 254, 3, 255, 249, 'x', 255, 250, 31, 0, 80, 0, 24, 255, 240};
    std::vector<std::uint8_t> b;
    while (b.size() + unit.size() <= RX_SIZE) b.insert(b.end(), unit.begin(), unit.end());
    return b;
}

void Filter(benchmark::State& state, const std::vector<std::uint8_t>& block) {
    TelnetSession t;
    std::uint8_t dst[RX_SIZE];
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.Filter(block.data(), static_cast<int>(block.size()), dst));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block.size()));
}

void BM_FilterPlain(benchmark::State& state) { Filter(state, PlainBlock()); }
void BM_FilterNegotiation(benchmark::State& state) { Filter(state, NegotiationBlock()); }

// Requests that each send a reply: the cost is the send calls, one per reply line.
void BM_FilterAnsweredRequests(benchmark::State& state) {
    std::vector<std::uint8_t> block;
    while (block.size() + 3 <= RX_SIZE) block.insert(block.end(), {255, 253, 24});
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    const plat::WindowHandle window = nullptr;
    SocketWatches watches(window);
    TelnetSession t;
    t.Attach(std::make_unique<SocketLink>(sv[0], watches));
    std::uint8_t dst[RX_SIZE];
    std::uint8_t drain[8192];
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.Filter(block.data(), static_cast<int>(block.size()), dst));
        state.PauseTiming();
        while (recv(sv[1], drain, sizeof drain, 0) > 0) {
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(block.size()));
    t.Detach();
    close(sv[0]);
    close(sv[1]);
}

}  // namespace

BENCHMARK(BM_FilterPlain);
BENCHMARK(BM_FilterNegotiation);
BENCHMARK(BM_FilterAnsweredRequests);
