// The connection to the host: connect, disconnect, what the link tells, the receive path and the bytes
// the user sends.
#include <cstdio>
#include <cstring>

#include "net/Address.h"
#include "net/SocketEvents.h"
#include "net/Sockets.h"
#include "shell/DebugLog.h"
#include "shell/PelorinApp.h"

namespace {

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

// What a failed connect's error means to the user.
LinkState ConnectFailure(int error) {
    if (IsRefused(error)) return LinkState::Refused;
    if (IsTimedOut(error)) return LinkState::TimedOut;
    return LinkState::Failed;
}

}  // namespace

// Callers make sure no connection is open, so a link still held here is the leftover of a failed
// attempt and is closed. A new connection starts the filter afresh, so that one that ended in the
// middle of a command does not swallow the next one's data.
// The name lookup blocks the one thread: the window shows first that the attempt is under way.
int PelorinApp::ConnectToHost() {
    if (!ValidPort(hostPort)) return Failure(LinkState::BadPort, 0);
    SetLink(LinkState::Connecting);
    plat::PaintNow(hwnd);
    std::uint32_t ip;
    if (!ResolveHost(hostName, ip)) return Failure(LinkState::NotFound, 0);
    telnet.CloseLink();
    telnet.state = TS_DATA;
    telnet.sbOption = 0;
    const int sock = OpenSocket();
    if (sock == NO_SOCKET) return Failure(LinkState::Failed, SocketError());
    telnet.AttachSocket(sock);
    if (!MakeNonBlocking(sock)) return Failure(LinkState::Failed, SocketError());
    // Watched before the connect, so that its outcome cannot be missed.
    if (!WatchConnect(sock)) return Failure(LinkState::Failed, SocketError());
    telnet.Connecting();
    if (ConnectSocket(sock, ip, static_cast<std::uint16_t>(hostPort)) != 0) {
        const int error = SocketError();
        if (!ConnectPending(error)) {
            ForgetSocket(sock);  // a connect that failed at once has no outcome to report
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
    telnet.CloseLink();
    connected = 0;
    SessionLogEnded();
    SetLink(LinkState::None);
    Repaint();
}

void PelorinApp::SetLink(LinkState state, int error) {
    link = LinkStatus{state, hostName, hostPort, error};
    plat::SetTitle(hwnd, LinkTitle(link));
    if (FailedState(state)) LogPrintf("%s", LinkText(link).c_str());
}

// The link stays until Disconnect, except for a connection this end closed.
void PelorinApp::Ended(LinkState state, int error) {
    telnet.Closed();
    connected = 0;
    SessionLogEnded();
    SetLink(state, error);
    Repaint();
}

int PelorinApp::OnSocketEvent(int event, int error) {
    if (inErrorBox) return 0;
    telnet.SocketEvent(*this, event, error);
    return 0;
}

void PelorinApp::LinkConnected() {
    connected = 1;
    SetLink(LinkState::Connected);
    telnet.Connected();  // what was typed ahead goes out
    Repaint();
    SessionLogConnected();
}

void PelorinApp::LinkReadable() { Receive(); }

// While reads are held for the replies, each drain restarts the wait, and room for the replies of a
// read lets reading go on: with a read at once, as the notification of the bytes that wait was taken.
void PelorinApp::LinkWritable() {
    const std::size_t before = telnet.Queued();
    telnet.Flush();
    if (telnet.ReadsHeld()) RepliesDrained(before);
}

void PelorinApp::RepliesDrained(std::size_t before) {
    if (telnet.HasRoomForReplies()) {
        plat::StopTimer(hwnd, TIMER_REPLIES);
        telnet.HoldReads(false);
        Receive();
    } else if (telnet.Queued() < before) {
        plat::StartTimer(hwnd, TIMER_REPLIES, REPLY_WAIT);
    }
}

void PelorinApp::LinkClosed() { Ended(LinkState::Closed, 0); }

void PelorinApp::LinkReset() { Ended(LinkState::Reset, 0); }

void PelorinApp::LinkFailed(int error) { Ended(connected ? LinkState::Broken : ConnectFailure(error), error); }

// One read of up to a block, filtered, logged and handed to the editor in one call. Each read can need
// replies; with no room left for them the host's bytes wait unread until the replies drain.
void PelorinApp::Receive() {
    TelnetSession& t = telnet;
    if (!t.HasRoomForReplies()) {
        if (!t.ReadsHeld()) plat::StartTimer(hwnd, TIMER_REPLIES, REPLY_WAIT);
        t.HoldReads(true);
        return;
    }
    if (t.ReadLink() <= 0) return;
    t.dataCount = t.Filter(t.rxBuf, t.rxCount, t.dataBuf);
    LogData(t.dataBuf, t.dataCount);
    std::string logError;
    const bool logged = sessionLog.Write(t.dataBuf, t.dataCount, logError);
    OnHostData(t.dataBuf, t.dataCount);
    if (!logged) SessionLogFailed(logError);  // a box: only once the read is done with its buffers
}

// Reads held for the replies and nothing drained for a while: the connection is closed here.
void PelorinApp::RepliesUnread() {
    plat::StopTimer(hwnd, TIMER_REPLIES);
    if (!telnet.ReadsHeld()) return;
    telnet.CloseLink();
    Ended(LinkState::RepliesUnread, 0);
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
