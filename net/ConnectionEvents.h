// What the connection tells the program around it: its state changed, the screen should show it, the
// host's data of one read, the decision a host's certificate needs, the connection made, and its end.
#pragma once

#include <cstdint>

#include "net/TrustDecision.h"

class ConnectionEvents {
public:
    virtual ~ConnectionEvents() = default;
    virtual void StateChanged() = 0;  // the link's state (Connection::link) changed: the title shows it
    virtual void Repaint() = 0;       // the screen shows the state: its background and the status row
    // The data bytes of one read, after the telnet filter (none for a read of commands alone).
    virtual void HostData(const std::uint8_t* data, int n) = 0;
    // The host's certificate needs the user's decision: the certificate box, modal; the connection's
    // notifications that come meanwhile are dropped.
    virtual TrustChoice DecideTrust(const TrustBox& box) = 0;
    // The connection is made and its state shown; again is true when a reconnect made it.
    virtual void Connected(bool again) = 0;
    virtual void Writable() = 0;  // the link took bytes: what waits to be sent can go on
    // An end (of a connection or of its attempt, whatever ended it): what waits for the host is still
    // counted here, and dropped once this returns.
    virtual void Ending() = 0;
    virtual void Ended() = 0;  // the end is done: what began with the connection ends with it
};
