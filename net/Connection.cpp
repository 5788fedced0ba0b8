// The connection to the host: connect, disconnect, the receive path and the bytes the user sends.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "net/Connection.h"
#include "net/SocketEvents.h"
#include "shell/DebugLog.h"
#include "shell/PelorinApp.h"

namespace {

int LookUp(const std::string& name, in_addr_t& ip) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) return 0;
    sockaddr_in first{};
    std::memcpy(&first, found->ai_addr, sizeof first);
    freeaddrinfo(found);
    ip = first.sin_addr.s_addr;
    return 1;
}

// Closes the session's socket, if it has one, once the platform no longer watches it.
void CloseSocket(TelnetSession& t) {
    if (t.sock == NO_SOCKET) return;
    ForgetSocket(t.sock);
    close(t.sock);
    t.sock = NO_SOCKET;
}

int MakeNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

// The data bytes of one read to the log, as text (cut at a NUL byte) and in hexadecimal. With logging
// off the log writes nothing, so the two texts are not built either.
void LogData(const std::uint8_t* data, int n) {
    if (debugLog.level <= 0) return;
    char text[RX_SIZE + 1];
    char hex[3 * RX_SIZE + 1];
    std::memcpy(text, data, static_cast<std::size_t>(n));
    text[n] = 0;
    hex[0] = 0;
    for (int i = 0; i < n; ++i) std::snprintf(hex + 3 * i, 4, "%-2.2x ", data[i]);
    LogPrintf("Got %d bytes: %s (%s)", n, text, hex);
}

// One read of up to a block, filtered, logged and handed to the editor byte by byte.
void Receive(PelorinApp& app) {
    TelnetSession& t = app.telnet;
    t.rxCount = static_cast<int>(recv(t.sock, t.rxBuf, RX_SIZE, MSG_DONTWAIT));
    if (t.rxCount <= 0) return;
    t.dataCount = t.Filter(t.rxBuf, t.rxCount, t.dataBuf);
    LogData(t.dataBuf, t.dataCount);
    for (int i = 0; i < t.dataCount; ++i) app.OnHostChar(t.dataBuf[i]);
    if (t.dataCount == 0) return;
    app.RefreshScreen();
    app.Repaint();
}

}  // namespace

int HostAddress(const std::string& name, std::int32_t port, sockaddr_in& addr) {
    in_addr_t ip = inet_addr(name.c_str());
    if (ip == INADDR_NONE && !LookUp(name, ip)) return 0;
    addr = sockaddr_in{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port & 0xFFFF));
    addr.sin_addr.s_addr = ip;
    return 1;
}

// Callers make sure no connection is open, so a socket still held here is the leftover of a failed
// attempt and is closed. A new connection starts the filter afresh, so that one that ended in the
// middle of a command does not swallow the next one's data.
int PelorinApp::ConnectToHost() {
    sockaddr_in addr;
    if (!HostAddress(hostName, hostPort, addr)) return 0;
    CloseSocket(telnet);
    telnet.state = TS_DATA;
    telnet.sbOption = 0;
    telnet.sock = socket(AF_INET, SOCK_STREAM, 0);
    if (telnet.sock < 0) {
        telnet.sock = NO_SOCKET;
        return 0;
    }
    if (!MakeNonBlocking(telnet.sock)) return 0;
    if (connect(telnet.sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS)
        return 0;
    WatchConnect(telnet.sock);  // the outcome arrives as FD_CONNECT
    return 1;
}

void PelorinApp::Disconnect() {
    CloseSocket(telnet);
    connected = 0;
    Repaint();
}

int PelorinApp::OnSocketEvent(int event, int error) {
    if (inErrorBox) return 0;
    if (error != 0) {
        connected = 0;
        Repaint();
        return 0;
    }
    switch (event) {
    case FD_CONNECT: connected = 1; Repaint(); break;
    case FD_CLOSE: connected = 0; Repaint(); break;  // the socket stays until Disconnect
    case FD_READ: Receive(*this); break;
    default: break;
    }
    return 0;
}

int PelorinApp::SendChar(int ch) { return telnet.SendByte(ch); }
