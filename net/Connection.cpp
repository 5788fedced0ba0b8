// The connection to the host: connect, disconnect, what the link tells, the receive path and the one
// place every end goes through.
#include "net/Connection.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "base/DebugLog.h"
#include "base/Timers.h"
#include "net/Address.h"
#include "net/Lookup.h"
#include "net/SocketEvents.h"
#include "net/SocketLink.h"
#include "net/Sockets.h"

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

Connection::Connection(ConnectionEvents& told, AppSettings& appSettings, const plat::WindowHandle& windowHandle,
                       const std::int32_t& errorBoxShown)
    : watches(windowHandle), events(told), settings(appSettings), window(windowHandle), inErrorBox(errorBoxShown) {
    JoinReadiness(*this);
}

// The socket and the timers are left to the end of the process.
Connection::~Connection() { LeaveReadiness(*this); }

// Callers make sure no connection is open, so a link still held here is the leftover of a failed
// attempt and is closed. A new connection starts the filter afresh, so that one that ended in the
// middle of a command does not swallow the next one's data. A numeric address is connected at once; a
// name is looked up on the worker, and its answer comes as OnLookupDone. Bytes typed meanwhile wait.
int Connection::ConnectToHost() {
    if (!ValidPort(hostPort)) return Failure(LinkState::BadPort, 0);
    SetLink(LinkState::Connecting);
    plat::PaintNow(window);
    EndAttempt();
    handshaking = false;
    telnet.CloseLink();
    telnet.Restart();
    SocketAddress numeric;
    if (NumericAddress(hostName, hostPort, numeric)) return Attempt({numeric});
    if (hostName.empty()) return Failure(LinkState::NotFound, 0);
    awaitedLookup = ++lookupCount;
    if (awaitedLookup == 0) awaitedLookup = ++lookupCount;
    telnet.Connecting();
    StartLookup(window, awaitedLookup, hostName, hostPort);
    return 1;
}

int Connection::Attempt(std::vector<SocketAddress> addresses) {
    telnet.Connecting();
    attempts.Begin(std::move(addresses), settings.connectTimeout * 1000 / ATTEMPT_TICK);
    if (!attempts.StartNext()) {
        Ended(ConnectFailure(attempts.LastError()), attempts.LastError());
        return 0;
    }
    plat::StartTimer(window, TIMER_ATTEMPT, ATTEMPT_TICK);
    return 1;  // the outcome arrives as OnConnectEvent
}

void Connection::AttachSocket(int socket) {
    if (socket == NO_SOCKET)
        telnet.Detach();
    else
        telnet.Attach(std::make_unique<SocketLink>(socket, watches));
}

void Connection::EndAttempt() {
    awaitedLookup = 0;
    if (!attempts.Running()) return;
    attempts.Clear();
    plat::StopTimer(window, TIMER_ATTEMPT);
}

// Answers that a Disconnect, a new connect or the end overtook are dropped.
int Connection::OnLookupDone() {
    for (LookupAnswer& answer : TakeLookups()) {
        if (awaitedLookup == 0 || answer.request != awaitedLookup || inErrorBox) continue;
        awaitedLookup = 0;
        if (answer.addresses.empty()) {
            Ended(LinkState::NotFound, 0);
        } else {
            Attempt(std::move(answer.addresses));
        }
    }
    return 0;
}

// The first attempt that connects becomes the session's link; when the last one fails, its failure is
// the connect's.
int Connection::OnConnectEvent(int fd, int error) {
    if (inErrorBox || !attempts.Holds(fd)) return 0;
    const int won = attempts.Finished(fd, error);
    if (won != NO_SOCKET) {
        plat::StopTimer(window, TIMER_ATTEMPT);
        if (secure) {
            StartTls(won);
            return 0;
        }
        AttachSocket(won);
        LinkConnected();
    } else if (!attempts.Running()) {
        plat::StopTimer(window, TIMER_ATTEMPT);
        Ended(ConnectFailure(attempts.LastError()), attempts.LastError());
    }
    return 0;
}

// A tick that the end of the attempts left in the queue (a window's timer message can outlive its
// timer) changes nothing.
void Connection::AttemptTick() {
    if (!attempts.Running()) return;
    attempts.Tick();
    if (attempts.Running()) return;
    plat::StopTimer(window, TIMER_ATTEMPT);
    Ended(ConnectFailure(attempts.LastError()), attempts.LastError());
}

int Connection::Failure(LinkState state, int error) {
    SetLink(state, error);
    events.Repaint();
    return 0;
}

void Connection::Disconnect() {
    StopReconnect();
    EndConnection();
    telnet.CloseLink();
    events.Ended();
    SetLink(LinkState::None);
    events.Repaint();
}

// Every end of a connection or of its attempt comes here, whatever ended it (a close, a reset, a
// failure, a TLS failure, a time-out, Disconnect, an untrusted certificate): the timers of the attempt
// stop (the attempts', the handshake's, the keepalive's and the wait for unread replies), the program
// is told while what was not sent is still counted (the lines being sent stop with the count of what
// did not go out), and nothing more is sent to the link. The cursor blink, the macro and a passing
// message go on.
void Connection::EndConnection() {
    EndAttempt();
    if (handshaking) EndHandshake();
    StopKeepAlive();
    if (telnet.ReadsHeld()) plat::StopTimer(window, TIMER_REPLIES);
    events.Ending();
    telnet.Closed();
    connected = 0;
}

void Connection::SetLink(LinkState state, int error, int wait, const std::string& detail) {
    link = LinkStatus{state, hostName, hostPort, error, wait, secure, state == LinkState::Connected ? tlsVersion : detail};
    events.StateChanged();
    if (FailedState(state)) LogPrintf("%s", LinkText(link).c_str());
}

// The link stays until Disconnect, except for a connection this end closed. A session the host ended
// is connected again where the settings ask for it, and so is a reconnect that failed; a failed first
// connect, a close for unread replies and a host that changed its certificate are not.
void Connection::Ended(LinkState state, int error, const std::string& detail) {
    const bool wasConnected = connected != 0;
    EndConnection();
    events.Ended();
    SetLink(state, error, 0, detail);
    if (state != LinkState::RepliesUnread && state != LinkState::CertificateChanged && (wasConnected || reconnectDelay > 0))
        ScheduleReconnect();
    events.Repaint();
}

int Connection::OnSocketEvent(int event, int error) {
    if (inErrorBox || deciding) return 0;
    telnet.SocketEvent(*this, event, error);
    return 0;
}

// A reconnect's connection is told as one (the connect-time macro runs again, as for the first).
void Connection::LinkConnected() {
    connected = 1;
    SetLink(LinkState::Connected);
    telnet.Connected();  // what was typed ahead goes out
    StartKeepAlive();
    events.Connected(reconnectDelay > 0);
}

void Connection::LinkReadable() { Receive(); }

void Connection::LinkWritable() {
    telnet.Flush();
    if (telnet.ReadsHeld()) RepliesDrained();
    events.Writable();
}

// Reads are held while the replies of one more read would not fit beside those that wait. A host that
// reads slowly drains the replies without a notice of writability (that comes only once much room is
// free): so the link's writes are tried each second meanwhile.
void Connection::HoldForReplies() {
    replyTaken = telnet.TakenCount();
    replyDrainAt = plat::NowMs();
    telnet.HoldReads(true);
    plat::StartTimer(window, TIMER_REPLIES, SECOND);
}

// Any byte the link took is a drain, and the wait starts again; room for the replies of a read lets
// reading go on: with a read at once, as the notification of the bytes that wait was taken.
void Connection::RepliesDrained() {
    if (telnet.TakenCount() != replyTaken) {
        replyTaken = telnet.TakenCount();
        replyDrainAt = plat::NowMs();
    }
    if (!telnet.HasRoomForReplies()) return;
    plat::StopTimer(window, TIMER_REPLIES);
    telnet.HoldReads(false);
    Receive();
}

// A tick that the end of the wait left in the queue changes nothing.
void Connection::RepliesTick() {
    if (!telnet.ReadsHeld()) return;
    LinkWritable();
    if (telnet.ReadsHeld() && plat::NowMs() - replyDrainAt >= REPLY_WAIT) RepliesUnread();
}

// A TLS failure and a changed certificate close the link here; the host's close, a reset and a failure
// leave it until Disconnect.
void Connection::LinkEnded(const LinkEnd& end) {
    switch (end.cause) {
    case LinkEnd::Closed: Ended(LinkState::Closed, 0); break;
    case LinkEnd::Reset: Ended(LinkState::Reset, 0); break;
    case LinkEnd::Failed: Ended(connected ? LinkState::Broken : ConnectFailure(end.error), end.error); break;
    case LinkEnd::TlsFailed:
        LogPrintf("TLS: %s", end.reason.c_str());
        Ended(connected ? LinkState::Broken : LinkState::TlsFailed, 0, end.reason);
        telnet.CloseLink();
        break;
    case LinkEnd::CertificateChanged:
        // As the host's close, but for good: no reconnect, and no box, as there is nothing left to decide.
        Ended(LinkState::CertificateChanged, 0);
        telnet.CloseLink();
        break;
    }
}

// One read of up to a block, filtered, logged and told in one call. Each read can need
// replies; with no room left for them the host's bytes wait unread until the replies drain.
void Connection::Receive() {
    TelnetSession& t = telnet;
    if (!t.HasRoomForReplies()) {
        if (!t.ReadsHeld()) HoldForReplies();
        return;
    }
    if (t.ReadLink() <= 0) return;
    reconnectDelay = 0;  // the host answers: a later end waits the shortest time again
    LogData(t.Data(), t.DataCount());
    events.HostData(t.Data(), t.DataCount());
}

// Reads held for the replies and nothing drained for a while: the connection is closed here, once
// its end has counted what did not go out.
void Connection::RepliesUnread() {
    if (!telnet.ReadsHeld()) return;
    Ended(LinkState::RepliesUnread, 0);
    telnet.CloseLink();
}
