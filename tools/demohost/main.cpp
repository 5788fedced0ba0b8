// pelorin-demohost: a small line-oriented telnet host on the loopback interface, for trying pelorin.
#include "Server.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kDefaultPort = 2323;
constexpr int kExitUsage = 2;
// Write end of the stop pipe, kept global because a signal handler is passed nothing but the
// signal number. It is -1 until StopPipe sets it.
int stopWrite = -1;

void Usage(std::FILE* to)
{
    std::fputs("usage: pelorin-demohost [--port N] [--busy MS]\n"
               "  Serves a demo time-sharing host over telnet on 127.0.0.1, port N (default 2323).\n"
               "  --port 0 picks a free port; the port is printed on the first line of output.\n"
               "  --busy MS: after each line the host works MS ms, throwing away what arrives\n"
               "  meanwhile, before it prompts again.\n",
               to);
}

// Accepts the text only when strtol consumes all of it and the value is 0 to 65535. "2323" gives
// 2323; "23x" stops at the x, "" leaves end at text, and "70000" is out of range, so these three
// give nullopt.
std::optional<int> ParsePort(const char* text)
{
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it on success, so a value left by
    // an earlier call would reject a good number.
    errno = 0;
    const long port = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || port < 0 || port > 65535) {
        return std::nullopt;
    }
    return static_cast<int>(port);
}

// Runs between any two instructions of the program, so it keeps to write, which is
// async-signal-safe, and leaves the real work to whoever reads the pipe. errno is put back because
// the interrupted code may be about to check it.
void OnStopSignal(int)
{
    const char b = 1;
    const int saved = errno;
    (void)!write(stopWrite, &b, 1);
    errno = saved;
}

// A pipe that SIGINT and SIGTERM write to; returns its read end, or -1.
int StopPipe()
{
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    // With a blocking write end, a full pipe would hang the handler. Here the write just fails,
    // and the bytes already waiting still make the read end readable.
    for (int fd : fds) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    // Set before the handlers are installed, since a signal may arrive as soon as sigaction
    // returns.
    stopWrite = fds[1];
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Writing to a connection the peer has closed then fails with EPIPE instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    return fds[0];
}

// A non-blocking socket listening on 127.0.0.1:port; stores the port actually bound. -1 on failure.
int Listen(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return -1;
    }
    const int on = 1;
    // Lets a restarted host bind its port while connections of the previous run are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // getsockname overwrites addr with the bound address, so after a request for port 0 sin_port
    // holds the port the system picked.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

int main(int argc, char** argv)
{
    int port = kDefaultPort;
    int busy = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return 0;
        }
        // An option in last place has no value: known is false, argv[++i] is not evaluated, and
        // the empty result leads to the usage text, as for an unknown option.
        const bool known = (arg == "--port" || arg == "--busy") && i + 1 < argc;
        const auto parsed = known ? ParsePort(argv[++i]) : std::nullopt;  // either is 0 to 65535
        if (!parsed) {
            Usage(stderr);
            return kExitUsage;
        }
        (arg == "--port" ? port : busy) = *parsed;
    }
    const int stopFd = StopPipe();
    const int requested = port;
    const int listenFd = Listen(port);
    if (stopFd < 0 || listenFd < 0) {
        std::fprintf(stderr, "pelorin-demohost: cannot listen on 127.0.0.1 port %d: %s\n", requested,
                     std::strerror(errno));
        return 1;
    }
    std::printf("pelorin-demohost listening on 127.0.0.1 port %d\n", port);
    // Output to a pipe or file is buffered in full, so without the flush a script waiting for the
    // port number would not see it while the server runs.
    std::fflush(stdout);
    demohost::Server(listenFd, stopFd, busy).Run();
    close(listenFd);
    return 0;
}
