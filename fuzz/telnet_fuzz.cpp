// Fuzz target for the telnet filter: any bytes, cut into reads of any size, keep the filter bounded.
//
// The first input byte chooses the read size (1 to 256, or whole blocks of 2048 when 0); the rest is
// filtered read by read through one session whose socket is a socket pair, drained after each read.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "net/TelnetSession.h"

namespace {

// Gives the session its socket and returns the other end, made once for the whole run.
int Attach(TelnetSession& t) {
    static int peer = -1;
    static int own = -1;
    if (peer < 0) {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv) != 0) std::abort();
        own = sv[0];
        peer = sv[1];
    }
    t.AttachSocket(own);
    return peer;
}

void Drain(int fd) {
    std::uint8_t buf[8192];
    while (recv(fd, buf, sizeof buf, 0) > 0) {
    }
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    TelnetSession t;
    const int peer = Attach(t);
    const std::size_t step = data[0] == 0 ? RX_SIZE : data[0];
    std::uint8_t dst[RX_SIZE];
    for (std::size_t at = 1; at < size; at += step) {
        const int len = static_cast<int>(size - at < step ? size - at : step);
        const int n = t.Filter(data + at, len, dst);
        Check(n >= 0 && n <= len);
        Check(t.state >= TS_DATA && t.state <= TS_SB_DATA);
        for (int i = 0; i < n; ++i) Check(dst[i] != TN_IAC);  // an IAC never reaches the data
        Drain(peer);
    }
    t.Detach();
    return 0;
}
