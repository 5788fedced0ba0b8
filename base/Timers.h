// The program's timing in one place: the timers' ids, their periods and waits, the frames, the read slices
// and the look for input, and the defaults and bounds of the times the settings give.
#pragma once

#include <cstdint>

// The application's timers (plat::StartTimer, told back through OnTimer), by id.
constexpr int TIMER_BLINK = 1;      // the cursor's blink
constexpr int TIMER_MACRO = 2;      // the next step of a macro's playback
constexpr int TIMER_MESSAGE = 3;    // ends a passing message in the status row
constexpr int TIMER_REPLIES = 4;    // each second while reads wait for the option replies to drain
constexpr int TIMER_ATTEMPT = 5;    // the ticks of the connect attempts
constexpr int TIMER_KEEPALIVE = 6;  // each second of a connection with a keepalive
constexpr int TIMER_RECONNECT = 7;  // each second of the wait before connecting again
constexpr int TIMER_PACE = 8;       // the next moment the pacer of sent lines looks again
constexpr int TIMER_HANDSHAKE = 9;  // ends a TLS handshake the host does not finish in time
// The Windows layer's own timers, on the main window beside the application's.
constexpr int TIMER_READS = 0x7E01;  // the next read slice, ranked below input
constexpr int TIMER_FRAME = 0x7E02;  // a paint that waits for its frame slot

// Periods and waits, in milliseconds. The pacer's timer is set to its next deadline, from the times
// below; a TLS handshake is given the connect timeout.
constexpr int SECOND = 1000;          // the tick of the keepalive, of the reconnect's wait and of held reads
constexpr int BLINK_PERIOD = 400;     // the cursor is shown, then hidden, this long each
constexpr int MACRO_PERIOD = 2500;    // between two steps of a macro
constexpr int MESSAGE_PERIOD = 5000;  // a passing message stands in the status row this long
constexpr int REPLY_WAIT = 10000;     // held reads wait this long for the host to take any byte at all
constexpr int ATTEMPT_TICK = 250;     // between the starts of two connect attempts; their ages count in it
constexpr int RECONNECT_MAX = 60;     // the longest wait before connecting again, in seconds: 1 s first,
                                      // twice as long after each failed try
constexpr int DISPLAY_WAIT_MS = 2000;  // the Linux program's try of the display before the toolkit starts
constexpr int REPLACE_ATTEMPTS = 20;   // on Windows, a file held open by another program is waited for
constexpr int REPLACE_PAUSE_MS = 50;   // up to a second before a whole-file replace gives up

// The defaults and bounds of the times in the settings: ConnectTimeout= and KeepAlive= in seconds (a
// keepalive of 0 is off), the pacing of sent lines (PasteQuiet=, PasteWait=, PasteDelay=) in
// milliseconds.
constexpr int CONNECT_TIMEOUT_DEFAULT = 10;  // what each connect attempt and a TLS handshake may take
constexpr int CONNECT_TIMEOUT_MIN = 1;
constexpr int CONNECT_TIMEOUT_MAX = 3600;
constexpr int KEEPALIVE_MAX = 86400;        // a day
constexpr int PASTE_QUIET_DEFAULT = 50;     // without a byte after the host's answer to a line
constexpr int PASTE_WAIT_DEFAULT = 1500;    // without any byte after a line end: a host that does not echo
constexpr int PASTE_DELAY_DEFAULT = 500;    // between lines in the delay mode
constexpr int PACE_MAX = 60000;             // the longest of them, a minute

// Painting and reading at the host's pace, in microseconds of the layers' steady clock. Repaints are
// paced to frames: at most one paint a frame slot. The host's data is read in slices with the events
// that came meanwhile handled between them. A layer that can look for waiting input (Windows) does so
// within a slice every READS_A_LOOK reads or LOOK_US, whichever comes first, and ends the slice for
// it; one that cannot (Qt, whose event loop hands out input between slices) keeps its slices shorter,
// as input waits for a slice's end.
constexpr std::int64_t US_PER_MS = 1000;
constexpr std::int64_t FRAME_US = 16667;         // 60 frames a second
constexpr std::int64_t SLICE_US = 8000;          // a slice that looks for input within it
constexpr std::int64_t SLICE_UNLOOKED_US = 4000;  // a slice that leaves input to its end
constexpr int READS_A_LOOK = 16;                 // reads between two looks for input at most
constexpr std::int64_t LOOK_US = 2000;           // and the longest time between them
constexpr int HELD_READS_LOOK_MS = 10;           // reads held for the replies are looked at again so often
