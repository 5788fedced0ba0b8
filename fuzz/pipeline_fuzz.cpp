// Fuzz target for the whole input pipeline: host reads, keys, typed characters and timer ticks on a
// fresh application with a small pool, the store and the screen state checked after every event.
// Every input runs twice, with logging off (host output through the fast path) and with logging on
// (byte by byte); the whole state and the seam calls must be the same after every event.
//
// Input: byte 0 picks the pool size (5 to 8 textblocks); then events, each an opcode byte and its
// operands:
//   op % 8 in 0..2  a host read: a length byte n, then n + 1 bytes (fewer at the end of the input),
//                   written into the socket pair and read by the receive path (SN_READ)
//   op % 8 == 3     the last host read again, (count byte % 64) + 1 times: long output from short input
//   op % 8 == 4     a key going down: a flags byte (bit 0 Shift, 1 Ctrl, 2 Alt) and a virtual-key
//                   byte, then the character the key makes, if any
//   op % 8 == 5     a typed character: a flags byte (bit 2 Alt) and the character
//   op % 8 == 6     a timer tick: timer 1 when bit 3 of op is clear, else timer 2
//   op % 8 == 7     one of the mapped editing keys, chosen by the next byte
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "editor/InputCodes.h"
#include "shell/DebugLog.h"
#include "shell/PelorinApp.h"
#include "store/StoreCheck.h"
#include "tests/golden/Trace.h"
#include "tests/support/RecordingPlatform.h"

namespace {

using fuzzsupport::Fail;
using fuzzsupport::Require;

constexpr int LAST_COL = LN_EDITCOLS - 1;
constexpr int MAX_MARGIN = LN_EDITCOLS - SCR_COLS;

// The two ends of the host connection, made once: the application reads and sends on own, the
// fuzzer writes the host's bytes into peer and throws away what the application sends.
struct Wire {
    int own = -1;
    int peer = -1;
};

const Wire& GetWire() {
    static Wire w = [] {
        int sv[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, sv) != 0) Fail("socketpair");
        int size = 1 << 20;
        setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        return Wire{sv[0], sv[1]};
    }();
    return w;
}

void Drain(int fd) {
    std::uint8_t buf[8192];
    while (recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
}

// A fresh application as at start-up, connected to the wire; the log, when on, goes to the recorded
// debugger output.
void Start(int blocks, bool logging) {
    const Wire& w = GetWire();
    Drain(w.own);
    Drain(w.peer);
    if (debugLog.logFile) std::fclose(debugLog.logFile);
    debugLog.logFile = nullptr;
    debugLog.level = 0;
    fake::FreshApp();
    fake::Rec().appDataFolder = fuzzsupport::Get().config;  // empty: no settings file, the defaults stay
    fake::App().settings.nTextblocks = blocks;
    fake::App().Init();
    fake::App().hwnd = fake::MainWindow();
    fake::App().telnet.AttachSocket(w.own);
    fake::App().connected = 1;
    debugLog.level = logging ? 1 : 0;
}

void HostRead(const std::uint8_t* data, std::size_t n) {
    const Wire& w = GetWire();
    if (send(w.peer, data, n, MSG_DONTWAIT) != static_cast<ssize_t>(n)) Fail("short write into the wire");
    fake::App().OnSocketEvent(SN_READ, 0);
    Drain(w.own);  // whatever the read left behind (none: a read takes up to 2048 bytes)
}

// The character a key makes on a US keyboard, 0 for none.
int KeyChar(int vk, bool shift, bool ctrl) {
    if (vk >= 'A' && vk <= 'Z') return ctrl ? vk - 'A' + 1 : shift ? vk : vk - 'A' + 'a';
    if (ctrl) return 0;
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
    switch (vk) {
    case 0x08: case 0x09: case 0x0D: case 0x1B: case 0x20: return vk;
    case 0xBA: return shift ? ':' : ';';
    case 0xBF: return shift ? '?' : '/';
    default: return 0;
    }
}

void KeyDown(int flags, int vk) {
    const bool shift = flags & 1, ctrl = flags & 2, alt = flags & 4;
    fake::App().OnKeyDown(shift, ctrl, alt, vk);
    const int ch = KeyChar(vk, shift, ctrl);
    if (ch) fake::App().OnChar(alt, ch);
}

const int EDIT_KEYS[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT, VK_PRIOR, VK_NEXT, VK_INSERT, VK_DELETE, VK_F2, VK_F3};

void EditKey(int pick) {
    constexpr int n = sizeof EDIT_KEYS / sizeof EDIT_KEYS[0];
    pick %= n + 2;
    if (pick < n) {
        KeyDown(0, EDIT_KEYS[pick]);
    } else {
        KeyDown(0, pick == n ? 0x0D : 0x08);  // Enter and Backspace act through their characters
    }
}

bool IsStored(const std::uint8_t* number, IndexEntry*& idx, std::uint8_t*& rec) {
    return fake::App().store.findln(number, MODE_TERM, idx, rec) == 1;
}

// The line 23 lines above the bottom line, or the first line when fewer precede it.
const std::uint8_t* TopLimit(IndexEntry* idx, std::uint8_t* rec) {
    for (int rows = SCR_ROWS - 1; rows > 0 && fake::App().store.prevln(idx, rec); --rows) {
    }
    return rec;
}

void CheckState(const char* after) {
    const std::string where = std::string(" after ") + after;
    const std::string fault = CheckStore(fake::App().store);
    Require(fault.empty(), "store: " + fault + where);
    Require(fake::Rec().boxes.empty(),
            "internal error box: " + (fake::Rec().boxes.empty() ? "" : fake::Rec().boxes[0].text) + where);
    const PelorinApp& a = fake::App();
    Require(a.editor.editCol <= LAST_COL, "editCol " + std::to_string(a.editor.editCol) + where);
    Require(a.editor.hostCol <= LAST_COL, "hostCol " + std::to_string(a.editor.hostCol) + where);
    Require(a.editor.editLine.inputCol == LN_NOCOL || a.editor.editLine.inputCol <= LAST_COL,
            "editLine.inputCol" + where);
    Require(a.editor.hostLine.inputCol == LN_NOCOL || a.editor.hostLine.inputCol <= LAST_COL,
            "hostLine.inputCol" + where);
    Require(a.editor.leftMargin >= 0 && a.editor.leftMargin <= MAX_MARGIN,
            "leftMargin " + std::to_string(a.editor.leftMargin) + where);
    Require(a.editor.editRow >= 0 && a.editor.editRow < SCR_ROWS,
            "editRow " + std::to_string(a.editor.editRow) + where);
    Require(a.editor.cursorRow >= 0 && a.editor.cursorRow < SCR_ROWS,
            "cursorRow " + std::to_string(a.editor.cursorRow) + where);
    Require(a.editor.cursorCol >= 0 && a.editor.cursorCol <= LAST_COL,
            "cursorCol " + std::to_string(a.editor.cursorCol) + where);
    const std::ptrdiff_t rowAt = a.editor.editRowPtr - a.editor.screen;
    Require(rowAt >= 0 && rowAt <= (SCR_ROWS - 1) * SCR_COLS && rowAt % SCR_COLS == 0, "editRowPtr" + where);
    for (int t : {LN_EDITCOLS, LN_EDITCOLS + 1})
        Require(a.editor.editLine.text[t] == ' ' && a.editor.hostLine.text[t] == ' ',
                "columns 140 and 141 not blank" + where);
    IndexEntry* idx = nullptr;
    std::uint8_t* rec = nullptr;
    Require(IsStored(a.editor.topLine, idx, rec), "topLine is not a stored line" + where);
    Require(IsStored(a.editor.hostLine.number, idx, rec), "the bottom line is not stored" + where);
    const std::uint8_t* limit = TopLimit(idx, rec);
    Require(fake::App().store.nextln(idx, rec) == 0, "the bottom line is not the last stored line" + where);
    Require(cmpln(a.editor.topLine, limit) <= 0, "topLine below the line 23 above the bottom line" + where);
    if (a.editor.fg_cobl) {
        Require(cmpln(a.editor.editLine.number, a.editor.hostLine.number) == 0,
                "cursor on the bottom line, numbers differ" + where);
        Require(a.editor.editRow == SCR_ROWS - 1,
                "cursor on the bottom line, editRow " + std::to_string(a.editor.editRow) + where);
    }
}

// After an event: the state checked, then taken down whole with the seam calls it made.
void After(const char* event, golden::Follower& follow, std::vector<std::string>& states) {
    CheckState(event);
    states.push_back(std::string(event) + "\n" + golden::StateText() + follow.TakeCalls());
    fake::Rec().calls.clear();  // the fake's records grow with every event
    fake::Rec().debugOutput.clear();
    follow.Skip();
}

std::vector<std::string> Run(const std::uint8_t* data, std::size_t size, bool logging) {
    std::vector<std::string> states;
    golden::Follower follow;
    Start(5 + data[0] % 4, logging);
    follow.Skip();
    After("start-up", follow, states);
    std::size_t at = 1;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    const std::uint8_t* last = nullptr;
    std::size_t lastSize = 0;
    while (at < size) {
        const int op = data[at++];
        switch (op % 8) {
        case 0: case 1: case 2: {
            const std::size_t n = static_cast<std::size_t>(next()) + 1;
            const std::size_t take = n < size - at ? n : size - at;
            if (take == 0) break;
            last = data + at;
            lastSize = take;
            HostRead(last, lastSize);
            at += take;
            After("a host read", follow, states);
            break;
        }
        case 3:
            for (int times = next() % 64 + 1; times > 0 && last; --times) {
                HostRead(last, lastSize);
                After("a repeated host read", follow, states);
            }
            break;
        case 4: {
            const int flags = next();
            KeyDown(flags, next());
            After("a key", follow, states);
            break;
        }
        case 5: {
            const int flags = next();
            fake::App().OnChar((flags & 4) != 0, next());
            After("a typed character", follow, states);
            break;
        }
        case 6:
            fake::App().OnTimer(fake::MainWindow(), (op & 8) ? TIMER_MACRO : TIMER_BLINK);
            After("a timer tick", follow, states);
            break;
        default:
            EditKey(next());
            After("an editing key", follow, states);
            break;
        }
    }
    debugLog.level = 0;
    return states;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzsupport::Get();
    const std::vector<std::string> fast = Run(data, size, false);
    const std::vector<std::string> byByte = Run(data, size, true);
    Require(fast.size() == byByte.size(), "the two host-output paths saw a different number of events");
    for (std::size_t i = 0; i < fast.size(); ++i)
        Require(fast[i] == byByte[i], "the fast path and the byte-by-byte path part after event " + std::to_string(i) +
                                          ":\n" + golden::FirstDifference(byByte[i], fast[i]));
    return 0;
}
