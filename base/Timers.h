// The timers of the window: their ids, and the periods and waits they keep.
#pragma once

constexpr int TIMER_BLINK = 1;
constexpr int TIMER_MACRO = 2;
constexpr int TIMER_MESSAGE = 3;    // ends a passing message in the status row
constexpr int TIMER_REPLIES = 4;    // each second while reads wait for the option replies to drain
constexpr int TIMER_ATTEMPT = 5;    // the ticks of the connect attempts
constexpr int TIMER_KEEPALIVE = 6;  // each second of a connection with a keepalive
constexpr int TIMER_RECONNECT = 7;  // each second of the wait before connecting again
constexpr int TIMER_PACE = 8;       // the next moment the pacer of sent lines looks again
constexpr int TIMER_HANDSHAKE = 9;  // ends a TLS handshake the host does not finish in time

constexpr int SECOND = 1000;
constexpr int REPLY_WAIT = 10000;  // how long held reads wait for the host to take any byte at all
constexpr int RECONNECT_MAX = 60;  // the longest wait before connecting again, in seconds
constexpr int MESSAGE_PERIOD = 5000;
constexpr int BLINK_PERIOD = 400;
constexpr int MACRO_PERIOD = 2500;
