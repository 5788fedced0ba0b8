// One demo-host session: telnet input, line editing and commands.
#include "Session.h"

namespace demohost {

// Joins telnet parsing, line editing and commands to one output queue. Receive passes each byte
// through the telnet parser, and Data takes the data bytes, runs a finished line and queues echo,
// answer and prompt. During a busy spell data bytes are dropped, but telnet commands are still
// answered.
const char* const kSignOn = "Morlane time-sharing demo host\r\nType HELP for the commands.\r\n";
const char* const kPrompt = "> ";

void OutputQueue::Consume(std::size_t n)
{
    head += n;
    if (head == buf.size()) {
        buf.clear();
        head = 0;
    } else if (head > buf.size() / 2) {
        // Waiting until over half is sent avoids moving the remaining bytes after every small
        // send.
        buf.erase(0, head);
        head = 0;
    }
}

Session::Session(int busyMs)
{
    commands.SetBusy(busyMs);
    out.Append(telnet.Start());
    out.Append(kSignOn);
    out.Append(kPrompt);
}

void Session::Receive(const std::uint8_t* data, std::size_t n, std::int64_t now)
{
    // Ends a spell that is already over, so these bytes are not thrown away.
    Tick(now);
    received = now;
    for (std::size_t i = 0; i < n && !loggedOut && !Overflowed(); ++i) {
        scratch.clear();
        const int c = telnet.Feed(data[i], scratch);
        out.Append(scratch);
        if (c >= 0 && busyUntil == 0) {
            Data(static_cast<std::uint8_t>(c));
        }
    }
}

void Session::Tick(std::int64_t now)
{
    if (busyUntil == 0 || now < busyUntil) {
        return;
    }
    busyUntil = 0;
    out.Append(kPrompt);
}

void Session::Data(std::uint8_t c)
{
    scratch.clear();
    const auto line = input.Feed(c, scratch);
    if (line) {
        loggedOut = !commands.Run(*line, telnet.TermType(), scratch);
        if (!loggedOut && commands.BusyMs() > 0) {
            // The prompt is left to Tick.
            busyUntil = received + commands.BusyMs();
        } else if (!loggedOut) {
            scratch += kPrompt;
        }
    }
    out.Append(scratch);
}

}  // namespace demohost
