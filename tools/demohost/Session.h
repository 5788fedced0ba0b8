// One demo-host session: telnet input, line editing and commands, with its bounded output queue.
#pragma once

#include "Commands.h"
#include "LineInput.h"
#include "Telnet.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace demohost {

// The bytes a session still has to send, taken from the front as the socket accepts them.
class OutputQueue {
public:
    void Append(std::string_view bytes) { buf += bytes; }
    const char* Data() const { return buf.data() + head; }
    std::size_t Size() const { return buf.size() - head; }
    void Consume(std::size_t n);

private:
    std::string buf;
    std::size_t head = 0;
};

// The protocol side of a session, free of sockets: bytes in, bytes to send out. All the text it writes
// is printable ASCII (input is filtered, the terminal type too), so no data byte 255 needs doubling.
class Session {
public:
    static constexpr std::size_t kMaxQueued = 4 * 1024 * 1024;

    // busyMs: after each line the session works so many ms, throwing away what is typed meanwhile,
    // before it prompts again; 0 prompts at once.
    explicit Session(int busyMs = 0);

    // Takes bytes received from the terminal at the moment now (ms of a steady clock). Stops early
    // once the session ended or overflowed.
    void Receive(const std::uint8_t* data, std::size_t n, std::int64_t now = 0);
    // The busy spell ends at its time: the prompt follows. BusyUntil is 0 while not busy.
    void Tick(std::int64_t now);
    std::int64_t BusyUntil() const { return busyUntil; }

    OutputQueue& Output() { return out; }
    // LOGOUT was given: send what is queued, then close.
    bool LoggedOut() const { return loggedOut; }
    // More than kMaxQueued bytes are waiting: the terminal does not read, drop it.
    bool Overflowed() const { return out.Size() > kMaxQueued; }

private:
    void Data(std::uint8_t c);

    TelnetInput telnet;
    LineInput input;
    Commands commands;
    OutputQueue out;
    std::string scratch;
    bool loggedOut = false;
    std::int64_t busyUntil = 0;
    std::int64_t received = 0;  // the moment of the bytes being taken
};

// The text a session starts with, after the telnet requests.
extern const char* const kSignOn;
// The prompt that asks for the next line.
extern const char* const kPrompt;

}  // namespace demohost
