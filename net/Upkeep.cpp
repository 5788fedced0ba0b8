// The upkeep of a connection: the keepalive of a quiet one, and the reconnect after the host ended one.
#include <algorithm>

#include "base/Timers.h"
#include "net/Connection.h"

void Connection::StartKeepAlive() {
    if (settings.keepAlive <= 0) return;
    telnet.KeepAlive(settings.keepAlive);
    keepAliveIdle = 0;
    keepAliveSent = telnet.SentCount();
    plat::StartTimer(window, TIMER_KEEPALIVE, SECOND);
}

void Connection::StopKeepAlive() {
    if (settings.keepAlive > 0) plat::StopTimer(window, TIMER_KEEPALIVE);
}

// The quiet seconds count from now; the system's probes follow the new time, and stop with 0.
void Connection::ChangeKeepAlive(int seconds) {
    StopKeepAlive();
    settings.keepAlive = seconds;
    if (connected != 1) return;
    if (seconds == 0) telnet.KeepAlive(0);
    StartKeepAlive();
}

// Each second: what was sent resets the count; KeepAlive quiet seconds send IAC NOP, which the host
// ignores but which shows a connection that is gone. It waits, like typed bytes, within their bound.
void Connection::KeepAliveTick() {
    if (!connected || settings.keepAlive <= 0) return;  // a tick left in the queue after the end, or after 0
    if (telnet.SentCount() != keepAliveSent) {
        keepAliveSent = telnet.SentCount();
        keepAliveIdle = 0;
        return;
    }
    if (++keepAliveIdle < settings.keepAlive) return;
    static const std::uint8_t NOP[2] = {TN_IAC, TN_NOP};
    if (telnet.HasRoomFor(2)) telnet.SendBytes(NOP, 2);
    keepAliveIdle = 0;
    keepAliveSent = telnet.SentCount();
}

// 1 s after the first end, then twice as long after each failed try, up to a minute; the wait counts
// down in the title and the status row.
void Connection::ScheduleReconnect() {
    if (!settings.autoReconnect) return;
    reconnectDelay = reconnectDelay == 0 ? 1 : std::min(reconnectDelay * 2, RECONNECT_MAX);
    reconnectLeft = reconnectDelay;
    SetLink(LinkState::Reconnecting, 0, reconnectLeft);
    plat::StartTimer(window, TIMER_RECONNECT, SECOND);
}

void Connection::StopReconnect() {
    if (reconnectLeft > 0) plat::StopTimer(window, TIMER_RECONNECT);
    reconnectLeft = 0;
    reconnectDelay = 0;
}

// Turned off while a reconnect waits: the wait ends as File > Disconnect ends it.
void Connection::ChangeAutoReconnect(bool on) {
    settings.autoReconnect = on;
    if (!on && reconnectLeft > 0) Disconnect();
}

void Connection::ConnectAgain(const ConnectionInfo& to) {
    if (reconnectLeft > 0) {
        plat::StopTimer(window, TIMER_RECONNECT);
        reconnectLeft = 0;
    } else {
        Disconnect();
    }
    hostName = to.host;
    hostPort = to.port;
    secure = to.tls;
    ConnectToHost();
}

void Connection::ReconnectTick() {
    if (reconnectLeft <= 0) return;  // a tick left in the queue after Disconnect
    if (--reconnectLeft > 0) {
        SetLink(LinkState::Reconnecting, 0, reconnectLeft);
        events.Repaint();
        return;
    }
    plat::StopTimer(window, TIMER_RECONNECT);
    reconnectLeft = 0;
    ConnectToHost();
}
