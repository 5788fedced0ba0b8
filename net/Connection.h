// The connection to the host: the telnet session over its link, the name lookup, the staggered connect
// attempts, TLS and the decision on the host's certificate, the keepalive and the reconnect, the bound
// on the replies a host leaves unread, and the connection's state in words. It tells the program
// around it through ConnectionEvents and is what sending sends through (SendChannel).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Files.h"
#include "base/Platform.h"
#include "net/ConnectAttempts.h"
#include "net/ConnectionEvents.h"
#include "net/LinkState.h"
#include "net/SendChannel.h"
#include "net/SocketWatches.h"
#include "net/TelnetSession.h"
#include "net/TrustDecision.h"
#include "settings/AppSettings.h"

class Connection : public LinkEvents, public SendChannel {
public:
    // The settings give the connect's time limit, the keepalive, the reconnect, CAFile and the stored
    // certificates; the window is the timers' and the notifications'; after the internal-error box
    // (inErrorBox set) every notification is dropped.
    Connection(ConnectionEvents& events, AppSettings& settings, const plat::WindowHandle& window,
               const std::int32_t& inErrorBox);
    ~Connection() override;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Connects to hostName at hostPort, over TLS when secure: 1 when the connect is under way (its
    // outcome comes later), 0 when it failed at once. Callers make sure no connection is open.
    int ConnectToHost();
    void Disconnect();
    // The state in the title, the status row and the log; wait is the reconnect's seconds to go.
    void SetLink(LinkState state, int error = 0, int wait = 0, const std::string& detail = {});

    // What the platform reports, through the application's entry points: a notification of the
    // session's socket, the outcome of an attempt's connect, the lookup's answer.
    int OnSocketEvent(int event, int error);
    int OnConnectEvent(int fd, int error);
    int OnLookupDone();
    // The platform's readiness of a watched socket (through SocketReady), and whether the session's
    // link holds bytes it has read ahead of its socket fd (through BytesWaitInLink).
    void SocketReady(int fd, int ready);
    bool BytesWaitInLink(int fd) const;
    // The ticks of the connection's timers.
    void AttemptTick();        // the next attempt starts, or all of them failed
    void KeepAliveTick();      // a second of a connection with a keepalive
    void ReconnectTick();      // a second of the wait before connecting again
    void RepliesTick();        // a second of the wait for unread replies
    void HandshakeTimedOut();  // the TLS handshake did not end in time

    // A link given instead of a connect (the scenario driver's socket pair stands in for the host):
    // the attempts under way end, and the socket becomes the session's link without a connect.
    void EndAttempt();  // a lookup awaited is overtaken and the attempts under way are closed
    void AttachSocket(int socket);
    // The connect attempts at these addresses start, as after a lookup: 1, or 0 when none could.
    int Attempt(std::vector<SocketAddress> addresses);

    // What sending asks.
    bool CanSend() const override { return telnet.CanSend(); }
    bool HasRoomFor(int n) const override { return telnet.HasRoomFor(n); }
    int SendBytes(const std::uint8_t* data, int n) override { return telnet.SendBytes(data, n); }
    std::uint64_t TakenCount() const override { return telnet.TakenCount(); }
    std::uint64_t Queued() const override { return telnet.Queued(); }
    std::uint64_t Replies() const override { return telnet.Replies(); }

    // What the session's link tells.
    void LinkConnected() override;
    void LinkReadable() override;
    void LinkWritable() override;
    void LinkSecured(const TlsOutcome& outcome) override;
    void LinkEnded(const LinkEnd& end) override;

    // Keepalive: TCP probes and IAC NOP after KeepAlive seconds without sending.
    void StartKeepAlive();
    void StopKeepAlive();
    void ChangeKeepAlive(int seconds);  // a new KeepAlive in force, on a connection that is up too
    // Reconnect: the host ended a session the user did not end, or a reconnect failed.
    void ScheduleReconnect();
    void StopReconnect();
    void ChangeAutoReconnect(bool on);  // a new AutoReconnect in force; off ends a wait under way
    // File > Reconnect: connects to this connection now, a connection left over ended first; during a
    // reconnect's wait the wait ends at once, as its last second would.
    void ConnectAgain(const ConnectionInfo& to);
    void HoldForReplies();  // no room for another read's replies: reads wait until they drain
    void RepliesDrained();  // the link may have taken bytes while reads were held
    void RepliesUnread();   // nothing drained for the whole wait: the connection is closed

    std::string hostName;
    std::int32_t hostPort = 0;
    std::int32_t connected = 0;
    LinkStatus link;  // the state in words
    SocketWatches watches;  // what the platform watches each socket of the connection for
    TelnetSession telnet;
    ConnectAttempts attempts{watches};
    bool secure = false;       // connections are made over TLS: -s, or the connect dialog's check box
    bool deciding = false;     // the certificate box is open: the socket's notifications wait
    bool handshaking = false;  // a TLS handshake is under way
    std::string tlsVersion;    // the TLS version of the connection, for the status row
    std::uint32_t awaitedLookup = 0;  // the lookup whose answer is awaited; 0 none
    std::uint32_t lookupCount = 0;    // lookups asked for so far
    std::int32_t keepAliveIdle = 0;   // seconds since something was last sent
    std::uint64_t keepAliveSent = 0;  // what had been sent at the last keepalive tick
    std::uint64_t replyTaken = 0;     // while reads wait for the replies: the link's count of bytes taken
    std::int64_t replyDrainAt = 0;    // and when it last grew
    // The wait of the reconnect that is due or was last made, in seconds (0: not reconnecting), and
    // the seconds of it still to go.
    std::int32_t reconnectDelay = 0;
    std::int32_t reconnectLeft = 0;

private:
    int Failure(LinkState state, int error);  // a connect that failed at once: returns 0
    void ConnectFinished(int fd);  // an attempt's socket is writable: its connect finished
    void ReadReady(int fd);        // the session's socket is readable
    void Receive();  // one read from the link, filtered and told
    // The connection ended (or failed) on its own; detail is a TLS failure's reason.
    void Ended(LinkState state, int error, const std::string& detail = {});
    // What every end of a connection or its attempt does: its timers stop, what was not sent is told.
    void EndConnection();
    // TLS: the handshake starts on the connected socket; the user decides on a certificate that does
    // not verify or is not the one stored, nothing read or sent meanwhile.
    void StartTls(int socket);
    TrustChoice AskTrust(const TrustBox& box);
    void EndHandshake();  // the handshake ended: its timer stops
    std::shared_ptr<const TlsAuthorities> ReadAuthorities(const std::string& path);

    // CAFile as last read: its name, its size and time then, and the authorities it gave.
    struct CaFileRead {
        std::string path;
        FileStamp stamp;
        std::shared_ptr<const TlsAuthorities> authorities;
    };

    ConnectionEvents& events;
    AppSettings& settings;
    const plat::WindowHandle& window;
    const std::int32_t& inErrorBox;
    CaFileRead caFileRead;
};
