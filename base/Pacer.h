// The pacer: the lines of a paste or a re-send given to the host one at a time, each when the host has
// answered the one before; it decides when, the application sends. A line counts as sent once the link
// has taken the whole of it, not when it was handed over.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/Timers.h"

// How the lines of a paste or a re-send are paced: by the host's answer to each, by a fixed delay, or
// not at all.
enum class PasteMode { Prompt, Delay, None };

struct PaceTimes {
    PasteMode mode = PasteMode::Prompt;
    int quiet = PASTE_QUIET_DEFAULT;  // ms without a byte after the answer
    int wait = PASTE_WAIT_DEFAULT;    // ms without any byte after a line end: a host that does not echo
    int delay = PASTE_DELAY_DEFAULT;  // ms between lines in the delay mode
};

class Pacer {
public:
    static constexpr std::int64_t NEVER = -1;

    // The lines, each with its carriage return but the last, which may have none.
    void Start(std::vector<std::string> lines, const PaceTimes& times);
    bool Active() const { return active; }
    int Total() const { return static_cast<int>(lines.size()); }
    int Sent() const { return next - static_cast<int>(untaken.size()); }  // lines the link has taken whole
    int Unsent() const { return Total() - Sent(); }
    int Left() const { return Total() - next; }  // lines not handed over yet
    // The line going now, or being answered: 1 to Total.
    int Current() const { return next == 0 ? 1 : next; }
    bool Unpaced() const { return unpaced; }

    // Whether the next line may go now; a line end that heard nothing for the wait makes the rest go
    // unpaced. False when every line has gone.
    bool Due(std::int64_t now);
    const std::string& Next() const { return lines[static_cast<std::size_t>(next)]; }
    // The next line was handed to the host: it is sent once the link has taken takenAt bytes in all
    // (the link's count of bytes taken, as LinkTook tells it).
    void Gone(std::int64_t now, std::uint64_t takenAt);
    void LinkTook(std::uint64_t taken);  // the link has taken so many bytes in all
    std::uint64_t UntakenBytes() const;  // the bytes of the lines handed over that the link has not taken
    // Whether the last line has gone and been answered (or needs no answer).
    bool Answered(std::int64_t now);
    // And the link has taken every line: the paste is over.
    bool Done(std::int64_t now);
    void HostBytes(const std::uint8_t* data, int n, std::int64_t now);
    // When Due or Done should be asked again; NEVER while only the host can move things on.
    std::int64_t Deadline() const;

    // Keys typed meanwhile: they go when the paste is over.
    void Hold(const char* text, int n) { held.append(text, static_cast<std::size_t>(n)); }
    const std::string& Held() const { return held; }
    void Stop();  // everything dropped, the held keys too (the caller takes them first)

private:
    enum class Wait { Nothing, Echo, Answer, Quiet };
    bool Ready(std::int64_t now);  // the last line that went has been answered

    std::vector<std::string> lines;
    PaceTimes t;
    bool active = false;
    bool unpaced = false;
    int next = 0;
    Wait wait = Wait::Nothing;
    std::int64_t lineEndAt = 0;   // when the last line went
    std::int64_t lastByteAt = 0;  // when the host last sent a byte after it
    bool heard = false;           // a byte came after it
    std::string held;
    std::deque<std::uint64_t> untaken;  // for the last lines handed over and not taken whole, their takenAt
    std::uint64_t linkTaken = 0;        // the link's count as last told
};
