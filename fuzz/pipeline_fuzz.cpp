// Fuzz target for the whole input pipeline: host reads, keys, typed characters and timer ticks on a
// fresh application with a small pool, the store and the screen state checked after every event.
// Every input runs twice, with logging off (host output through the fast path) and with logging on
// (byte by byte); the whole state and the seam calls must be the same after every event. The first
// run keeps a digest of the state after each event and the second compares its own with it; only
// where they part are both run again to show the two states as text. An input runs at most EVENTS
// events, so that no input costs more than a few milliseconds.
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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "editor/InputCodes.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "store/StoreCheck.h"
#include "tests/golden/Trace.h"
#include "tests/support/RecordingPlatform.h"

namespace {

using fuzzsupport::Fail;

constexpr int LAST_COL = LN_EDITCOLS - 1;
constexpr int MAX_MARGIN = LN_EDITCOLS - SCR_COLS;
constexpr std::size_t EVENTS = 128;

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
    fuzzsupport::FreshApp(blocks);  // no settings file: the defaults stay
    fake::App().connection.AttachSocket(w.own);
    fake::App().connection.connected = 1;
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

// The store's invariants and where the top line and the bottom line stand in it: asked again only
// when the store or those lines moved.
void CheckStored(const char* after) {
    auto fail = [after](const std::string& what) { Fail(what + " after " + after); };
    const PelorinApp& a = fake::App();
    const std::string fault = CheckStore(fake::App().store);
    if (!fault.empty()) fail("store: " + fault);
    IndexEntry* idx = nullptr;
    std::uint8_t* rec = nullptr;
    if (!IsStored(a.editor.topLine, idx, rec)) fail("topLine is not a stored line");
    if (!IsStored(a.editor.hostLine.number, idx, rec)) fail("the bottom line is not stored");
    const std::uint8_t* limit = TopLimit(idx, rec);
    if (fake::App().store.nextln(idx, rec) != 0) fail("the bottom line is not the last stored line");
    if (cmpln(a.editor.topLine, limit) > 0) fail("topLine below the line 23 above the bottom line");
}

// The messages are made only for a finding: the checks run after every event.
void CheckState(const char* after) {
    auto fail = [after](const std::string& what) { Fail(what + " after " + after); };
    const PelorinApp& a = fake::App();
    if (!fake::Rec().boxes.empty()) fail("internal error box: " + fake::Rec().boxes[0].text);
    if (a.editor.editCol > LAST_COL) fail("editCol " + std::to_string(a.editor.editCol));
    if (a.editor.hostCol > LAST_COL) fail("hostCol " + std::to_string(a.editor.hostCol));
    if (a.editor.editLine.inputCol != LN_NOCOL && a.editor.editLine.inputCol > LAST_COL) fail("editLine.inputCol");
    if (a.editor.hostLine.inputCol != LN_NOCOL && a.editor.hostLine.inputCol > LAST_COL) fail("hostLine.inputCol");
    if (a.editor.leftMargin < 0 || a.editor.leftMargin > MAX_MARGIN) fail("leftMargin " + std::to_string(a.editor.leftMargin));
    if (a.editor.editRow < 0 || a.editor.editRow >= SCR_ROWS) fail("editRow " + std::to_string(a.editor.editRow));
    if (a.editor.cursorRow < 0 || a.editor.cursorRow >= SCR_ROWS) fail("cursorRow " + std::to_string(a.editor.cursorRow));
    if (a.editor.cursorCol < 0 || a.editor.cursorCol > LAST_COL) fail("cursorCol " + std::to_string(a.editor.cursorCol));
    const std::ptrdiff_t rowAt = a.editor.editRowPtr - a.editor.screen;
    if (rowAt < 0 || rowAt > (SCR_ROWS - 1) * SCR_COLS || rowAt % SCR_COLS != 0) fail("editRowPtr");
    for (int t : {LN_EDITCOLS, LN_EDITCOLS + 1})
        if (a.editor.editLine.text[t] != ' ' || a.editor.hostLine.text[t] != ' ') fail("columns 140 and 141 not blank");
    if (a.editor.fg_cobl) {
        if (cmpln(a.editor.editLine.number, a.editor.hostLine.number) != 0) fail("cursor on the bottom line, numbers differ");
        if (a.editor.editRow != SCR_ROWS - 1) fail("cursor on the bottom line, editRow " + std::to_string(a.editor.editRow));
    }
}

// A digest of everything the state text holds, taken from the state itself: the text of every event
// would cost more than the event. Pointers count by their place, so that two runs can agree.
class Digest {
public:
    void Bytes(const void* data, std::size_t n) {
        Mix(std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), n)));
    }
    void Number(std::int64_t n) { Mix(static_cast<std::uint64_t>(n)); }
    void Place(const void* p) {
        const PelorinApp& a = fake::App();
        const auto* b = static_cast<const std::uint8_t*>(p);
        if (b == nullptr) return Number(-1);
        if (a.store.textblocks && b >= a.store.textblocks && b < a.store.textblocks + a.store.nTextblocks * TB_SIZE) return Number(b - a.store.textblocks);
        const auto* slots = reinterpret_cast<const std::uint8_t*>(a.store.indexArea);
        if (b >= slots && b <= slots + sizeof a.store.indexArea) return Number((1 << 20) + (b - slots));
        Number(b == a.store.packedLine ? -2 : -3);
    }
    std::uint64_t Value() const { return h; }

private:
    void Mix(std::uint64_t v) { h = (h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2))) * 0x100000001b3ULL; }
    std::uint64_t h = 14695981039346656037ULL;
};

// What CheckStored reads.
std::uint64_t StoreDigest() {
    const PelorinApp& a = fake::App();
    Digest d;
    for (std::int64_t n : {std::int64_t{a.store.termLineCount}, std::int64_t{a.store.editLineCount}, std::int64_t{a.store.termBlockCount},
                           std::int64_t{a.store.editBlockCount}, std::int64_t{a.store.nTextblocks}, std::int64_t{a.store.fg_fewlines}})
        d.Number(n);
    d.Place(a.store.termIndex);
    d.Place(a.store.indexAreaEnd);
    d.Bytes(a.editor.topLine, sizeof a.editor.topLine);
    d.Bytes(a.editor.hostLine.number, sizeof a.editor.hostLine.number);
    d.Bytes(a.store.indexArea, sizeof a.store.indexArea);
    d.Bytes(a.store.blockOwner, sizeof a.store.blockOwner[0] * static_cast<std::size_t>(a.store.nTextblocks));
    if (a.store.textblocks) d.Bytes(a.store.textblocks, static_cast<std::size_t>(a.store.nTextblocks) * TB_SIZE);
    return d.Value();
}

// Everything else the state text holds, and the store's digest.
std::uint64_t StateDigest(std::uint64_t store) {
    const PelorinApp& a = fake::App();
    Digest d;
    d.Number(static_cast<std::int64_t>(store));
    d.Bytes(a.editor.screen, sizeof a.editor.screen);
    for (std::int64_t n : {std::int64_t{a.editor.cursorCol}, std::int64_t{a.editor.cursorRow}, std::int64_t{a.editor.inputChar},
                           std::int64_t{a.editor.leftMargin}, std::int64_t{a.editor.editRow}, std::int64_t{a.editor.editRowPtr - a.editor.screen},
                           std::int64_t{a.editor.bottomRow - a.editor.screen}, std::int64_t{a.editor.editCol}, std::int64_t{a.editor.hostCol},
                           std::int64_t{a.editor.echoPending}, std::int64_t{a.editor.fg_cobl}, std::int64_t{a.editor.fg_blos},
                           std::int64_t{a.editor.fg_insert}, std::int64_t{a.editor.fg_dnds}, std::int64_t{a.editor.programMode},
                           std::int64_t{a.keyDownHandled}, std::int64_t{a.connection.connected}, std::int64_t{a.store.maxTermBlocks},
                           std::int64_t{a.store.tscRowsLeft}, std::int64_t{a.editor.pgCount}, std::int64_t{a.connection.telnet.State()},
                           std::int64_t{a.connection.telnet.SbOption()}, std::int64_t{a.connection.telnet.LastRead()},
                           std::int64_t{a.connection.telnet.DataCount()}, static_cast<std::int64_t>(a.connection.telnet.Queued())})
        d.Number(n);
    d.Bytes(a.editor.pgLimit, sizeof a.editor.pgLimit);
    for (const void* p : {static_cast<const void*>(a.editor.scrPos.idx), static_cast<const void*>(a.editor.scrPos.rec),
                          static_cast<const void*>(a.editor.pgTopPos.idx), static_cast<const void*>(a.editor.pgTopPos.rec),
                          static_cast<const void*>(a.editor.pgEditPos.idx), static_cast<const void*>(a.editor.pgEditPos.rec),
                          static_cast<const void*>(a.store.pendingRecord)})
        d.Place(p);
    d.Bytes(&a.editor.editLine, sizeof a.editor.editLine);
    d.Bytes(&a.editor.hostLine, sizeof a.editor.hostLine);
    // The seam calls of the event: both runs use the same socket, so its number reads the same.
    for (const std::string& call : fake::Rec().calls) d.Bytes(call.data(), call.size());
    return d.Value();
}

constexpr std::size_t NONE = static_cast<std::size_t>(-1);

// How one run is watched after every event: the state checked, then its digest kept (the first run)
// or compared with the first run's (the second, which stops where they part); a run that reports a
// difference takes the whole state down as text at that event.
struct Watch {
    std::vector<std::uint64_t> digests;             // the first run's
    const std::vector<std::uint64_t>* compare = nullptr;
    std::size_t parted = NONE;                      // the event where the second run parts from the first
    std::size_t textAt = NONE;                      // the event whose state is taken down as text
    std::string text;
    std::size_t events = 0;
    std::uint64_t storeChecked = 0;  // the store's digest when it was last checked
    golden::Follower follow;

    // False once the run has parted from the first.
    bool After(const char* event) {
        CheckState(event);
        const std::uint64_t store = StoreDigest();
        if (events == 0 || store != storeChecked) CheckStored(event);
        storeChecked = store;
        const std::uint64_t digest = StateDigest(store);
        if (events == textAt) text = std::string(event) + "\n" + golden::StateText() + follow.TakeCalls();
        if (!compare) {
            digests.push_back(digest);
        } else if (events >= compare->size() || (*compare)[events] != digest) {
            parted = events;
        }
        ++events;
        fake::Rec().calls.clear();  // the fake's records grow with every event
        fake::Rec().debugOutput.clear();
        follow.Skip();
        return parted == NONE;
    }
};

// Runs the events of the input.
void Run(const std::uint8_t* data, std::size_t size, bool logging, Watch& w) {
    Start(5 + data[0] % 4, logging);
    w.follow.Skip();
    if (!w.After("start-up")) return;
    std::size_t at = 1;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    const std::uint8_t* last = nullptr;
    std::size_t lastSize = 0;
    bool going = true;
    while (going && at < size && w.events < EVENTS) {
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
            going = w.After("a host read");
            break;
        }
        case 3:
            for (int times = next() % 64 + 1; going && times > 0 && last; --times) {
                HostRead(last, lastSize);
                going = w.After("a repeated host read");
            }
            break;
        case 4: {
            const int flags = next();
            KeyDown(flags, next());
            going = w.After("a key");
            break;
        }
        case 5: {
            const int flags = next();
            fake::App().OnChar((flags & 4) != 0, next());
            going = w.After("a typed character");
            break;
        }
        case 6:
            fake::App().OnTimer(fake::MainWindow(), (op & 8) ? TIMER_MACRO : TIMER_BLINK);
            going = w.After("a timer tick");
            break;
        default:
            EditKey(next());
            going = w.After("an editing key");
            break;
        }
    }
    debugLog.level = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzzsupport::Get();
    Watch fast;
    Run(data, size, false, fast);
    Watch byByte;
    byByte.compare = &fast.digests;
    Run(data, size, true, byByte);
    std::size_t at = byByte.parted;
    if (at == NONE && byByte.events != fast.events) at = std::min(byByte.events, fast.events);
    if (at == NONE) return 0;
    // Both runs again, to take the state down as text where they part.
    Watch fastText, byByteText;
    fastText.textAt = byByteText.textAt = at;
    Run(data, size, false, fastText);
    Run(data, size, true, byByteText);
    Fail("the fast path and the byte-by-byte path part after event " + std::to_string(at) + ":\n" +
         golden::FirstDifference(byByteText.text, fastText.text));
}
