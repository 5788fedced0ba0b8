// The whole observable state of the application as text, and what the seam and the log saw between two looks.
#include "tests/golden/Trace.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <vector>

#include "settings/Version.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"

namespace golden {

namespace {

// FNV-1a, 64 bits: the same on every build.
std::uint64_t Hash(const void* data, std::size_t n) {
    // Each byte is xored in before the multiplication, and the unsigned product wraps modulo 2^64
    // by design. With n 0 the loop never touches data, so a null pointer is fine then and the
    // start value comes back.
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint64_t h = 14695981039346656037ULL;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    return h;
}

std::string Hex(const std::uint8_t* p, std::size_t n) {
    std::string s;
    // Two hex digits and the terminator: the byte 0x0A gives "0a", so every byte takes the same
    // width.
    char b[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s;
}

std::string HashText(const void* data, std::size_t n) {
    const std::uint64_t h = Hash(data, n);
    char b[17];
    // The hash is printed as two 32-bit halves, which %08x can take on every platform. The zero
    // padding keeps it at 16 digits, which with the terminator fill b exactly.
    std::snprintf(b, sizeof b, "%08x%08x", static_cast<unsigned>(h >> 32), static_cast<unsigned>(h & 0xFFFFFFFFu));
    return b;
}

// A slot of the index area by its number, or "-" for none.
std::string Slot(const PelorinApp& a, const IndexEntry* slot) {
    if (slot == nullptr) return "-";
    // The number is a pointer difference, so slot has to point into indexArea or just behind it.
    return std::to_string(slot - a.store.indexArea);
}

// A pointer into the pool as block:offset, or into one of the application's buffers by name.
std::string Place(const PelorinApp& a, const void* p) {
    if (p == nullptr) return "-";
    const auto* b = static_cast<const std::uint8_t*>(p);
    // The range is half open: the address just behind the last block is no longer in the pool.
    // Without a pool the first test fails and only the named buffer is left to try.
    if (a.store.textblocks && b >= a.store.textblocks && b < a.store.textblocks + a.store.nTextblocks * TB_SIZE) {
        const std::ptrdiff_t at = b - a.store.textblocks;
        // With blocks of 1024 bytes, a pointer 2100 bytes into the pool reads "2:52".
        return std::to_string(at / TB_SIZE) + ":" + std::to_string(at % TB_SIZE);
    }
    if (b == a.store.packedLine) return "packedLine";
    // The address itself is not printed, since it may differ from run to run and would break the
    // comparison.
    return "elsewhere";
}

void Line(std::ostringstream& out, const char* name, const LineBuffer& l) {
    // All LN_COLS columns are printed, not just the first length ones, so leftovers behind the
    // line's end count as state too.
    out << name << " " << Hex(l.number, sizeof l.number) << " len " << int(l.length) << " inputCol "
        << int(l.inputCol) << " zero " << int(l.zero) << " term " << int(l.term) << "\n  |"
        << Escaped(l.text, LN_COLS) << "|\n";
}

}  // namespace

std::string Escaped(const char* text, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        // Where char is signed, a byte such as 0xFF would otherwise reach %02x as a negative int
        // and print as ffffffff, too long for b.
        const auto c = static_cast<unsigned char>(text[i]);
        // Doubling keeps the output unambiguous: a typed \x41 reads \\x41 and cannot be taken for
        // an escaped byte.
        if (c == '\\') {
            s += "\\\\";
        } else if (c >= 0x20 && c < 0x7F) {
            s += static_cast<char>(c);
        } else {
            char b[5];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            s += b;
        }
    }
    return s;
}

// The recorded traces hold this text byte for byte, so changing a label, a space or the order here
// makes them all mismatch.
std::string StateText() {
    const PelorinApp& a = fake::App();
    std::ostringstream out;
    for (int r = 0; r < SCR_ROWS; ++r) {
        char n[4];
        std::snprintf(n, sizeof n, "%02d", r);
        out << n << "|" << Escaped(a.editor.screen + r * SCR_COLS, SCR_COLS) << "|\n";
    }
    // Pointers into the screen are printed as offsets from its start, which stay the same wherever
    // the application lies in memory.
    out << "cursor " << a.editor.cursorCol << " " << a.editor.cursorRow << " inputChar " << int(a.editor.inputChar)
        << " topLine " << Hex(a.editor.topLine, sizeof a.editor.topLine) << " leftMargin " << a.editor.leftMargin
        << " editRow " << a.editor.editRow << " editRowPtr " << (a.editor.editRowPtr - a.editor.screen) << " bottomRow "
        << (a.editor.bottomRow - a.editor.screen) << "\n";
    out << "editCol " << int(a.editor.editCol) << " hostCol " << int(a.editor.hostCol) << " echoPending "
        << a.editor.echoPending << " fg_cobl " << int(a.editor.fg_cobl) << " fg_blos " << int(a.editor.fg_blos)
        << " fg_fewlines " << int(a.store.fg_fewlines) << " fg_insert " << int(a.editor.fg_insert) << " fg_dnds "
        << int(a.editor.fg_dnds) << " programMode " << a.editor.programMode << " keyDownHandled " << a.keyDownHandled
        << " connected " << a.connection.connected << "\n";
    out << "lines term " << a.store.termLineCount << " edit " << a.store.editLineCount << " blocks term "
        << a.store.termBlockCount << " edit " << a.store.editBlockCount << " max " << a.store.maxTermBlocks << " pool "
        << a.store.nTextblocks << " termIndex " << Slot(a, a.store.termIndex) << " areaEnd "
        << Slot(a, a.store.indexAreaEnd) << " tscRowsLeft " << a.store.tscRowsLeft << " pgCount " << a.editor.pgCount
        << " pgLimit " << Hex(a.editor.pgLimit, sizeof a.editor.pgLimit) << "\n";
    out << "scrPos " << Slot(a, a.editor.scrPos.idx) << " " << Place(a, a.editor.scrPos.rec) << " pgTopPos "
        << Slot(a, a.editor.pgTopPos.idx) << " " << Place(a, a.editor.pgTopPos.rec) << " pgEditPos "
        << Slot(a, a.editor.pgEditPos.idx) << " " << Place(a, a.editor.pgEditPos.rec) << " pendingRecord "
        << Place(a, a.store.pendingRecord) << "\n";
    out << "telnet state " << a.connection.telnet.State() << " sbOption " << a.connection.telnet.SbOption() << " rxCount "
        << a.connection.telnet.LastRead() << " dataCount " << a.connection.telnet.DataCount() << " queued " << a.connection.telnet.Queued() << "\n";
    Line(out, "editLine", a.editor.editLine);
    Line(out, "hostLine", a.editor.hostLine);
    out << "indexArea " << HashText(a.store.indexArea, sizeof a.store.indexArea) << "\n";
    // Slots that begin with the marker get no line of their own; a change in one of them shows
    // only in the hash above.
    for (int s = 0; s < IDX_SLOTS; ++s) {
        const IndexEntry& e = a.store.indexArea[s];
        if (e.first[0] == LN_MARKER) continue;
        // Slots behind the terminal index's terminator hold what shifting left there; the hash has them.
        if (a.store.termIndex && &e > a.store.termIndex + a.store.termBlockCount) break;
        out << " slot " << s << " first " << Hex(e.first, sizeof e.first) << " block " << int(e.block) << " count "
            << int(e.count) << "\n";
    }
    // The blocks without an owner are joined in block order under one hash: a stray write into a
    // free block is noticed, but the trace does not tell which block it hit.
    std::vector<std::uint8_t> freeBlocks;
    for (int b = 0; b < a.store.nTextblocks && a.store.textblocks; ++b) {
        const std::uint8_t* block = a.store.textblocks + b * TB_SIZE;
        if (a.store.blockOwner[b] == 0) {
            freeBlocks.insert(freeBlocks.end(), block, block + TB_SIZE);
            continue;
        }
        out << " block " << b << " owner " << a.store.blockOwner[b] << " used " << tblen(block) << " bytes "
            << HashText(block, TB_SIZE) << "\n";
    }
    out << " free blocks " << HashText(freeBlocks.data(), freeBlocks.size()) << "\n";
    return out.str();
}

void Follower::Skip() {
    // Both members are positions in the recorder's lists, so those lists may only grow between two
    // looks; after a clearing, new entries below the old position would be missed.
    calls = fake::Rec().calls.size();
    logLines = fake::Rec().debugOutput.size();
}

// "WatchSocket 7 read" reads "WatchSocket s1 read".
std::string Follower::Call(const std::string& call) {
    for (const char* prefix : {"WatchSocket ", "UnwatchSocket "}) {
        const std::string p = prefix;
        if (call.compare(0, p.size(), p) != 0) continue;
        const std::size_t end = call.find(' ', p.size());
        // The number runs to the next blank, or to the end of the call when nothing follows it.
        const std::string fd = call.substr(p.size(), end == std::string::npos ? std::string::npos : end - p.size());
        auto it = sockets.find(fd);
        // If 7 and then 9 appear, they become s1 and s2. A number the system hands out again later
        // keeps its first name, as entries are never removed.
        if (it == sockets.end()) it = sockets.emplace(fd, "s" + std::to_string(sockets.size() + 1)).first;
        return p + it->second + (end == std::string::npos ? "" : call.substr(end));
    }
    return call;
}

// Runs of the same call read "3x RequestRepaint": their number and order are kept.
std::string Follower::TakeCalls() {
    const std::vector<std::string>& all = fake::Rec().calls;
    std::string out;
    // Recorded calls A A B give "2x A" and "1x B". A run does not reach across two Takes: its rest
    // is counted afresh in the next one.
    for (std::size_t i = calls; i < all.size();) {
        std::size_t j = i;
        while (j < all.size() && all[j] == all[i]) ++j;
        // The second Call finds the name the first one gave, so both yield the same text.
        out += "call " + std::to_string(j - i) + "x " + Escaped(Call(all[i]).data(), Call(all[i]).size()) + "\n";
        i = j;
    }
    calls = all.size();
    return out;
}

std::string Follower::TakeLog() {
    const std::vector<std::string>& all = fake::Rec().debugOutput;
    std::string out;
    for (std::size_t i = logLines; i < all.size(); ++i) {
        std::string line = all[i];
        // Only one newline is dropped; any other is escaped, so an entry stays on one line and
        // WithoutLog can remove it by its "log " prefix.
        if (!line.empty() && line.back() == '\n') line.pop_back();
        out += "log " + Escaped(line.data(), line.size()) + "\n";
    }
    logLines = all.size();
    return out;
}

void FixBanner() {
    // The level is put to 0 while the banner is stored, to keep this work out of the log, and
    // restored at the end.
    const int level = debugLog.level;
    debugLog.level = 0;
    LineBuffer line{};
    line.number[5] = 1;
    line.inputCol = LN_NOCOL;
    // Blanks replace the zeros from the initialiser, which would otherwise stay behind the
    // banner's text.
    fillmem(line.text, LN_COLS, ' ');
    char banner[100];
    std::snprintf(banner, sizeof banner, "pelorin %s of %s %s  %s", "0.4.5.0", "Apr 16 2006", "20:22:22",
                  PROJECT_ADDRESS);
    copytext(banner, line.text);
    // The next call stores what lies in packedLine, so the line has to be packed first.
    fake::App().store.clb2int(line);
    fake::App().store.addln(fake::App().store.packedLine, MODE_TERM);
    // As in a store that started with this banner: nothing behind the first block's used part.
    std::uint8_t* first = fake::App().store.blkaddr(0);
    // StateText hashes whole blocks, so remains of a longer banner in the unused part would change
    // the hash.
    fillmem(first + tblen(first), static_cast<std::size_t>(TB_SIZE - tblen(first)), 0);
    fake::App().editor.RefreshScreen();
    debugLog.level = level;
}

std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream e(expected), a(actual);
    std::vector<std::string> seen;
    std::string le, la;
    for (int n = 1;; ++n) {
        const bool ge = static_cast<bool>(std::getline(e, le));
        const bool ga = static_cast<bool>(std::getline(a, la));
        // Both ended without a difference. A newline missing at the very end of one text is not
        // noticed here.
        if (!ge && !ga) return "";
        if (ge && ga && le == la) {
            seen.push_back(le);
            continue;
        }
        std::string out = "traces part at line " + std::to_string(n) + "\n";
        // At most 40 equal lines are shown, all from before the difference: after 100 of them, the
        // last 40. The test keeps the unsigned subtraction from wrapping.
        const std::size_t from = seen.size() > 40 ? seen.size() - 40 : 0;
        for (std::size_t i = from; i < seen.size(); ++i) out += "   " + seen[i] + "\n";
        // The minus line is the expected text, the plus line the actual one; a trace that stopped
        // early shows "(end)".
        out += " - " + (ge ? le : std::string("(end)")) + "\n";
        out += " + " + (ga ? la : std::string("(end)")) + "\n";
        return out;
    }
}

}  // namespace golden
