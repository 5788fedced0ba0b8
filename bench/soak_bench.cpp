// Soak: generated host output through a real loopback TCP connection and the whole receive path,
// with throughput and peak memory at 10 MB, 100 MB and 1 GB: neither may grow with the output.
//
//   pelorin_soak_bench [total]      total bytes, with an optional K, M or G (decimal); default 1G
//
// A thread plays the host: it listens on 127.0.0.1, writes the output round and round from an 8 MB
// pattern (lines of mixed length, tabs, backspaces and telnet negotiation in between) and throws away
// what the program sends back. The program connects with ConnectToHost and is driven by the fake
// platform's socket pump, so every byte goes through the socket, the telnet filter, the editor and the
// store exactly as in the program. Exit status 1 when memory or the time per byte grew.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"
#include "store/StoreCheck.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

constexpr std::size_t PATTERN = 8'000'000;
constexpr std::size_t WRITE_SLICE = 64 * 1024;
constexpr long long MB = 1'000'000;
constexpr int PUMP_TIMEOUT_MS = 10'000;
constexpr long MAX_GROWTH_KB = 1024;  // allowed growth of the peak after the first checkpoint
constexpr double MAX_SLOWDOWN = 1.5;   // allowed ratio of the last interval's time per byte to the first's


struct Host {
    int listener = -1;
    int port = 0;
    long long total = 0;
    std::string pattern;
};

// Accepts one connection, writes total bytes of the pattern and reads away whatever comes back, then
// closes its side and waits for the program to close too.
void RunHost(Host* h) {
    const int fd = accept(h->listener, nullptr, nullptr);
    close(h->listener);
    if (fd < 0) return;
    long long written = 0;
    std::size_t at = 0;
    char sink[4096];
    bool open = true;
    while (open) {
        pollfd p{fd, static_cast<short>(POLLIN | (written < h->total ? POLLOUT : 0)), 0};
        if (poll(&p, 1, 1000) < 0) break;
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) open = read(fd, sink, sizeof sink) > 0;
        if (open && written < h->total && (p.revents & POLLOUT)) {
            std::size_t n = std::min({WRITE_SLICE, h->pattern.size() - at, static_cast<std::size_t>(h->total - written)});
            ssize_t sent = write(fd, h->pattern.data() + at, n);
            if (sent <= 0) break;
            written += sent;
            at = (at + static_cast<std::size_t>(sent)) % h->pattern.size();
            if (written == h->total) shutdown(fd, SHUT_WR);
        }
    }
    close(fd);
}

int Listen(int& port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        std::perror("listen");
        std::exit(2);
    }
    port = ntohs(a.sin_port);
    return fd;
}

long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size());
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Checkpoint {
    long long bytes;
    double seconds;  // since the previous checkpoint
    long long intervalBytes;
    long hwmKb;
    long rssKb;
};

void Report(const Checkpoint& c) {
    const double mbs = c.intervalBytes / c.seconds / MB;
    std::printf("%10.0f MB  %9.1f MB/s  %7.2f ns/byte  VmHWM %7ld kB  VmRSS %7ld kB  store %s\n",
                static_cast<double>(c.bytes) / MB, mbs, c.seconds * 1e9 / c.intervalBytes, c.hwmKb, c.rssKb,
                CheckStore(fake::App().store).empty() ? "consistent" : CheckStore(fake::App().store).c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const long long total = argc > 1 ? ParseSize(argv[1]) : 1000 * MB;
    if (total <= 0) {
        std::fprintf(stderr, "usage: %s [total bytes, K/M/G]\n", argv[0]);
        return 2;
    }
    std::vector<long long> marks;
    for (long long m : {10 * MB, 100 * MB, 1000 * MB})
        if (m < total) marks.push_back(m);
    marks.push_back(total);

    Host host;
    host.total = total;
    host.pattern = GenerateHostOutput(PATTERN, 11, true);
    host.listener = Listen(host.port);
    std::thread hostThread(RunHost, &host);

    TestHome home;
    GetVersionString(versionString);
    fake::App().Init();
    fake::App().hwnd = fake::MainWindow();
    fake::App().connection.hostName = "127.0.0.1";
    fake::App().connection.hostPort = host.port;
    if (!fake::App().connection.ConnectToHost()) {
        std::fprintf(stderr, "cannot connect to the host thread\n");
        return 2;
    }
    std::printf("soak: %lld bytes through 127.0.0.1:%d, pool of %d textblocks\n", total, host.port,
                fake::App().store.nTextblocks);

    using Clock = std::chrono::steady_clock;
    std::vector<Checkpoint> seen;
    long long received = 0, lastBytes = 0;
    std::size_t next = 0;
    Clock::time_point last = Clock::now();
    while (!fake::Rec().watched.empty() && next < marks.size()) {
        const std::uint64_t before = fake::App().connection.telnet.BytesRead();
        if (fake::PumpSockets(PUMP_TIMEOUT_MS) == 0) {
            std::fprintf(stderr, "no data for %d ms\n", PUMP_TIMEOUT_MS);
            break;
        }
        fake::Rec().calls.clear();  // the fake's record of repaint requests, not the program's memory
        received += static_cast<long long>(fake::App().connection.telnet.BytesRead() - before);
        if (received >= marks[next]) {
            const Clock::time_point now = Clock::now();
            seen.push_back({received, std::chrono::duration<double>(now - last).count(), received - lastBytes,
                            StatusKb("VmHWM:"), StatusKb("VmRSS:")});
            Report(seen.back());
            last = now;
            lastBytes = received;
            while (next < marks.size() && received >= marks[next]) ++next;
        }
    }
    fake::App().connection.Disconnect();
    hostThread.join();
    if (received != total) {
        std::printf("FAIL: received %lld of %lld bytes\n", received, total);
        return 1;
    }
    const Checkpoint& first = seen.front();
    const Checkpoint& end = seen.back();
    const long growth = end.hwmKb - first.hwmKb;
    const double slowdown = (end.seconds / end.intervalBytes) / (first.seconds / first.intervalBytes);
    const bool ok = growth <= MAX_GROWTH_KB && slowdown <= MAX_SLOWDOWN;
    std::printf("%s: peak memory grew by %ld kB after the first checkpoint (limit %ld); time per byte of the "
                "last interval is %.2f times the first's (limit %.1f)\n",
                ok ? "PASS" : "FAIL", growth, MAX_GROWTH_KB, slowdown, MAX_SLOWDOWN);
    return ok ? 0 : 1;
}
