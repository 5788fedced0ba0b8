// The connection to the host: connect, disconnect, the receive path and the bytes the user sends.
#include <cstdio>
#include <cstring>

#include "net/Sockets.h"
#include "net/SocketEvents.h"
#include "shell/DebugLog.h"
#include "shell/PelorinApp.h"

namespace {

// Closes the session's socket, if it has one, once the platform no longer watches it.
void DropSocket(TelnetSession& t) {
    if (t.sock == NO_SOCKET) return;
    t.Closed();
    ForgetSocket(t.sock);
    CloseSocket(t.sock);
    t.sock = NO_SOCKET;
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

// One read of up to a block, filtered, logged and handed to the editor in one call.
void Receive(PelorinApp& app) {
    TelnetSession& t = app.telnet;
    t.rxCount = RecvSocket(t.sock, t.rxBuf, RX_SIZE);
    if (t.rxCount <= 0) return;
    t.dataCount = t.Filter(t.rxBuf, t.rxCount, t.dataBuf);
    LogData(t.dataBuf, t.dataCount);
    std::string logError;
    const bool logged = app.sessionLog.Write(t.dataBuf, t.dataCount, logError);
    app.OnHostData(t.dataBuf, t.dataCount);
    if (!logged) app.SessionLogFailed(logError);  // a box: only once the read is done with its buffers
}

// What a failed connect's error means to the user.
LinkState ConnectFailure(int error) {
    if (IsRefused(error)) return LinkState::Refused;
    if (IsTimedOut(error)) return LinkState::TimedOut;
    return LinkState::Failed;
}

}  // namespace

// Callers make sure no connection is open, so a socket still held here is the leftover of a failed
// attempt and is closed. A new connection starts the filter afresh, so that one that ended in the
// middle of a command does not swallow the next one's data.
// The name lookup blocks the one thread: the window shows first that the attempt is under way.
int PelorinApp::ConnectToHost() {
    SetLink(LinkState::Connecting);
    plat::PaintNow(hwnd);
    std::uint32_t ip;
    if (!ResolveHost(hostName, ip)) return Failure(LinkState::NotFound, 0);
    DropSocket(telnet);
    telnet.state = TS_DATA;
    telnet.sbOption = 0;
    telnet.sock = OpenSocket();
    if (telnet.sock == NO_SOCKET || !MakeNonBlocking(telnet.sock)) return Failure(LinkState::Failed, SocketError());
    // Watched before the connect, so that its outcome cannot be missed.
    if (!WatchConnect(telnet.sock)) return Failure(LinkState::Failed, SocketError());
    telnet.Connecting();
    if (ConnectSocket(telnet.sock, ip, static_cast<std::uint16_t>(hostPort & 0xFFFF)) != 0) {
        const int error = SocketError();
        if (!ConnectPending(error)) {
            ForgetSocket(telnet.sock);  // a connect that failed at once has no outcome to report
            telnet.Closed();
            return Failure(ConnectFailure(error), error);
        }
    }
    return 1;  // the outcome arrives as SN_CONNECT
}

int PelorinApp::Failure(LinkState state, int error) {
    SetLink(state, error);
    Repaint();
    return 0;
}

void PelorinApp::Disconnect() {
    DropSocket(telnet);
    connected = 0;
    SessionLogEnded();
    SetLink(LinkState::None);
    Repaint();
}

void PelorinApp::SetLink(LinkState state, int error) {
    link = LinkStatus{state, hostName, hostPort & 0xFFFF, error};
    plat::SetTitle(hwnd, LinkTitle(link));
    if (LinkFailed(state)) LogPrintf("%s", LinkText(link).c_str());
}

int PelorinApp::OnSocketEvent(int event, int error) {
    if (inErrorBox) return 0;
    if (error != 0) {
        telnet.Closed();
        connected = 0;
        SessionLogEnded();
        SetLink(event == SN_CONNECT ? ConnectFailure(error) : LinkState::Failed, error);
        Repaint();
        return 0;
    }
    switch (event) {
    case SN_CONNECT:
        connected = 1;
        SetLink(LinkState::Connected);
        telnet.Connected();  // what was typed ahead goes out
        Repaint();
        SessionLogConnected();
        break;
    case SN_CLOSE:  // the socket stays until Disconnect
        telnet.Closed();
        connected = 0;
        SessionLogEnded();
        SetLink(LinkState::Closed);
        Repaint();
        break;
    case SN_READ: Receive(*this); break;
    case SN_WRITE: telnet.Flush(); break;
    default: break;
    }
    return 0;
}

// Input is taken whole or refused whole: refused when what waits for a host that is not reading would
// grow past its bound.
bool PelorinApp::SendText(const char* text, int n) {
    if (!telnet.HasRoomFor(n)) {
        const char* const REFUSED = "Input refused: the host is not reading";
        plat::Beep();
        LogPrintf("%s", REFUSED);
        ShowPassingMessage(REFUSED);
        return false;
    }
    telnet.SendBytes(reinterpret_cast<const std::uint8_t*>(text), n);
    return true;
}

int PelorinApp::SendChar(int ch) {
    const char c = static_cast<char>(ch);
    return SendText(&c, 1) ? 1 : 0;
}
