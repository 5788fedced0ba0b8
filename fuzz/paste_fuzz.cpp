// Fuzz target for pasted text: any text pasted on the bottom line (or sent as a file by File > Send
// file..., on the same road) to a host in memory, through the
// rule of typed characters and the pacer, while the host echoes, answers, stops reading, reads again,
// keys are typed, the clock moves, sending is stopped or the host closes. What the host gets must be
// the text's typed characters (tabs, printable ASCII, one carriage return for each line end, no other
// control byte), every line once and in order, the keys typed meanwhile after the lines, a stop
// keeping whole lines only; lines in the delay mode at least the delay apart, and in the prompt mode
// at least the quiet time (or the wait) apart unless the host stayed silent; at a close, no line counted as sent that the
// host did not get, and keys typed afterwards refused with a beep.
//
// Input: byte 0 has the pace mode in bits 0 and 1 (prompt, delay, none, prompt), bit 2 asks before a
// paste of several lines and bit 3 answers Cancel, bit 4 sends the text as a file instead (its last line
// given its Enter; an empty file, or one with nothing to type, refused with a beep); bytes 1 to 3 are PasteQuiet / 2, (PasteWait - 1)
// / 8 and PasteDelay / 4; bytes 4 and 5 the text's length (little-endian), then the text; then
// steps, each an opcode byte:
//   op % 8 == 0  the host echoes what it got since its last echo, each carriage return as CR LF
//                followed by the prompt "> "
//   op % 8 == 1  the clock moves on by 8 times the next byte in ms, the pace timer running out as due
//   op % 8 == 2  the host sends a length byte's worth of bytes (IAC left out)
//   op % 8 == 3  the host stops reading; 4 it reads 64 times the next byte more
//   op % 8 == 5  a printable key is typed (the next byte picks it)
//   op % 8 == 6  Ctrl+C (bit 3 of op clear) or Edit > Stop sending (set)
//   op % 8 == 7  the host closes the connection
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "tests/support/MemoryLink.h"

namespace {

using fuzzsupport::Fail;

// The characters a paste types, by the rule as the user reads it: tabs and printable ASCII as they
// are, each line end (CR LF, CR or LF) one carriage return, everything else left out. A byte of a
// character beyond ASCII is never an ASCII byte, so no decoding is needed.
std::string Typed(const std::string& text) {
    std::string typed;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            typed += '\r';
        } else if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
            typed += static_cast<char>(c);
        }
    }
    return typed;
}

std::vector<std::string> Lines(const std::string& typed) {
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < typed.size();) {
        const std::size_t end = typed.find('\r', from);
        const std::size_t to = end == std::string::npos ? typed.size() : end + 1;
        lines.push_back(typed.substr(from, to - from));
        from = to;
    }
    return lines;
}

std::string Visible(const std::string& s) {
    std::string out;
    for (unsigned char c : s.substr(0, 80)) out += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\x" + std::to_string(c);
    return out + (s.size() > 80 ? "..." : "");
}

int Beeps() {
    int n = 0;
    for (const std::string& call : fake::Rec().calls) n += call == "Beep";
    return n;
}

struct Run {
    MemoryPeer peer;
    std::string got;          // what the host took, in order
    std::size_t echoed = 0;   // of it, what the host has echoed
    std::vector<std::string> lines;
    std::vector<std::int64_t> goneAt;  // when each line was handed to the link
    std::size_t handedBytes = 0;       // the bytes of those lines
    std::vector<bool> goneUnpaced;     // and whether the pacer had stopped pacing by then
    bool paced = false;
    bool pacing = false;  // the lines are going
    int shownLine = 0;
    std::string held;   // keys typed while the lines go
    std::string after;  // what goes after the lines

    void Take() { got += peer.Take(); }

    // After every step: the lines the pacer handed on since, its progress in the title, and at their
    // end the keys held meanwhile, which go then.
    void Look() {
        Take();
        const Pacer& p = fake::App().sending.pacer;
        if (pacing && !p.Active()) {
            pacing = false;
            after += held;
            held.clear();
        }
        if (!pacing) return;
        // The lines handed to the link so far: the host got them or they wait in the outgoing queue
        // (while the lines go, nothing else is handed over).
        const std::size_t handed = got.size() + fake::App().connection.telnet.Queued();
        while (goneAt.size() < lines.size() && handedBytes + lines[goneAt.size()].size() <= handed) {
            handedBytes += lines[goneAt.size()].size();
            goneAt.push_back(fake::Rec().now);
            goneUnpaced.push_back(p.Unpaced());
        }
        const std::string tail = " - sending " + std::to_string(p.Current()) + " of " + std::to_string(p.Total());
        const std::string& title = fake::Rec().title;
        if (title.size() < tail.size() || title.compare(title.size() - tail.size(), tail.size(), tail) != 0)
            Fail("the title [" + title + "] during the paste");
        if (p.Current() < shownLine || p.Current() > p.Total()) Fail("the progress goes back or past the end");
        shownLine = p.Current();
    }

    // The clock moves on to the moment, the pace timer running out on the way as it is due.
    void MoveClock(std::int64_t ms) {
        const std::int64_t to = fake::Rec().now + ms;
        while (fake::Rec().timers.count(TIMER_PACE) && fake::App().sending.paceTimerAt <= to) {
            fake::Rec().now = std::max(fake::Rec().now, fake::App().sending.paceTimerAt);
            fake::App().OnTimer(fake::App().hwnd, TIMER_PACE);
            Look();
        }
        fake::Rec().now = to;
    }

    void Echo() {
        std::string echo;
        for (; echoed < got.size(); ++echoed) echo += got[echoed] == '\r' ? std::string("\r\n> ") : std::string(1, got[echoed]);
        if (!echo.empty() && fake::App().connection.connected) peer.Deliver(echo);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    fuzzsupport::FreshApp();
    AppSettings& s = fake::App().settings;
    const PasteMode modes[] = {PasteMode::Prompt, PasteMode::Delay, PasteMode::None, PasteMode::Prompt};
    s.pasteMode = modes[data[0] & 3];
    s.confirmPaste = (data[0] & 4) != 0;
    s.pasteQuiet = data[1] * 2;
    s.pasteWait = data[2] * 8 + 1;
    s.pasteDelay = data[3] * 4;
    const bool cancel = (data[0] & 8) != 0;
    const bool asFile = (data[0] & 16) != 0;
    const std::size_t length = std::min<std::size_t>(data[4] | (data[5] << 8), size - 6);
    const std::string text(reinterpret_cast<const char*>(data + 6), length);
    fake::App().connection.hostName = "myhost";
    fake::App().connection.hostPort = 23;
    Run run;
    run.peer.Connect(fake::App().connection);
    fake::Rec().now = 1000;

    std::string typed = Typed(text);
    const bool refused = asFile && (text.empty() || (typed.find_first_not_of('\r') == std::string::npos &&
                                                     text.find_first_not_of("\r\n") != std::string::npos));
    if (asFile && !refused && typed.back() != '\r') typed += '\r';
    run.lines = Lines(typed);
    const bool asks = !refused && s.confirmPaste && typed.find('\r') != std::string::npos;
    if (asks && cancel) fake::Rec().boxAnswers.push_back(plat::BOX_CANCEL);
    if (asFile) {
        const std::string path = fuzzsupport::Get().dir + "/sent.txt";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0)
            Fail("cannot write the file to send");
        fake::Rec().sendFileAnswers.push_back(path);
        const int beeps = Beeps();
        fake::App().OnCommand(CMD_SEND_FILE);
        if (refused != (Beeps() == beeps + 1)) Fail("a file with nothing to type is refused with a beep, and no other");
    } else {
        fake::Rec().clipboard = text;
        fake::App().OnCommand(CMD_PASTE);
    }
    const bool taken = !refused && !typed.empty() && !(asks && cancel);
    run.paced = run.pacing = taken && run.lines.size() > 1 && s.pasteMode != PasteMode::None;
    if (asks != (fake::Rec().boxes.size() == 1)) Fail("a paste of several lines asks first, and no other");
    run.Look();

    // What the host must get: the lines, then the keys typed while they went, then those typed after.
    std::string& held = run.held;
    std::string& after = run.after;
    std::size_t linesSent = taken ? run.lines.size() : 0;  // lines the host gets, unless stopped
    bool stopped = false, closed = false;
    std::size_t at = 6 + length;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    while (at < size && !closed) {
        const int op = next();
        switch (op % 8) {
        case 0: run.Echo(); break;
        case 1: run.MoveClock(8 * next()); break;
        case 2: {
            std::string bytes;
            for (int n = next(); n > 0 && at < size; --n) {
                const int b = next();
                bytes += static_cast<char>(b == 0xFF ? 0xFE : b);
            }
            run.peer.Deliver(bytes);
            break;
        }
        case 3: run.peer.room = 0; break;
        case 4: run.peer.Drain(64 * static_cast<std::size_t>(next())); break;
        case 5: {
            const char c = static_cast<char>(0x20 + next() % 0x5F);
            (run.pacing ? held : after) += c;
            fake::App().OnKeyDown(0, 0, 0, 0x41);
            fake::App().OnChar(0, c);
            break;
        }
        case 6: {
            // Lines handed over still go; the stop says how many were not, and the host must then get
            // exactly the others.
            const bool active = run.pacing;
            const int total = fake::App().sending.pacer.Total();
            run.pacing = false;
            if (op & 8) {
                fake::App().OnCommand(CMD_STOP_SENDING);
                if (active) after += held;
            } else {
                fake::App().OnKeyDown(0, 1, 0, 'C');
                fake::App().OnChar(0, 3);
                after += active ? held + "\x03" : "\x03";
            }
            if (active) {
                held.clear();
                const std::string start = "Sending stopped: ";
                const std::string end = " of " + std::to_string(total) + " lines not sent";
                const std::string& m = fake::App().passingMessage;
                const int notSent = std::atoi(m.c_str() + std::min(m.size(), start.size()));
                if (m != start + std::to_string(notSent) + end || notSent < 0 || notSent > total)
                    Fail("the stop says [" + m + "]");
                linesSent = static_cast<std::size_t>(total - notSent);
                stopped = true;
            }
            break;
        }
        default: {
            run.Take();
            // The lines the host got whole; the rest is not sent, and the count must say so.
            const Pacer& p = fake::App().sending.pacer;
            std::size_t whole = 0;
            for (std::size_t from = 0; whole < run.lines.size() && run.got.compare(from, run.lines[whole].size(), run.lines[whole]) == 0;)
                from += run.lines[whole++].size();
            const int unsentAtLeast = p.Active() ? p.Total() - static_cast<int>(whole) : 0;
            fake::App().connection.LinkEnded({LinkEnd::Closed});
            closed = true;
            run.pacing = false;
            if (unsentAtLeast > 0) {
                const std::string start = "Sending stopped, the connection ended: ";
                const std::string& m = fake::App().passingMessage;
                if (m.compare(0, start.size(), start) != 0) Fail("no word of the lines not sent at the close");
                const int said = std::atoi(m.c_str() + start.size());
                if (said < unsentAtLeast)
                    Fail("at the close " + std::to_string(said) + " lines are said not sent, but the host lacks " +
                         std::to_string(unsentAtLeast));
            }
            const int beeps = Beeps();
            fake::App().OnKeyDown(0, 0, 0, 0x41);
            fake::App().OnChar(0, 'k');
            if (Beeps() != beeps + 1) Fail("a key typed after the close is not refused with a beep");
            break;
        }
        }
        run.Look();
    }
    if (!closed) {
        // The host reads everything and answers every line, and the clock moves on, until the lines are over.
        run.peer.Drain(1 << 24);
        run.Look();
        for (std::size_t round = 0; round <= run.lines.size() + 2 && fake::App().sending.pacer.Active(); ++round) {
            run.Echo();
            run.Look();
            run.MoveClock(s.pasteWait + s.pasteQuiet + s.pasteDelay + 1);
            run.Look();
        }
        if (fake::App().sending.pacer.Active()) Fail("the lines never end");
    }
    run.Take();

    std::string sent;
    for (std::size_t i = 0; i < linesSent; ++i) sent += run.lines[i];
    const std::string expected = (taken ? (stopped ? sent : typed) : std::string()) + after;
    if (closed ? expected.compare(0, run.got.size(), run.got) != 0 : run.got != expected)
        Fail("the host got [" + Visible(run.got) + "], not [" + Visible(expected) + "]");
    for (std::size_t i = 1; run.paced && i < run.goneAt.size(); ++i) {
        const std::int64_t gap = run.goneAt[i] - run.goneAt[i - 1];
        if (s.pasteMode == PasteMode::Delay && gap < s.pasteDelay)
            Fail("two lines " + std::to_string(gap) + " ms apart in the delay mode");
        if (s.pasteMode == PasteMode::Prompt && gap < std::min(s.pasteQuiet, s.pasteWait) && !run.goneUnpaced[i])
            Fail("two lines " + std::to_string(gap) + " ms apart while pacing");
    }
    return 0;
}
