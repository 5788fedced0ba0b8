// Line records: packing a line buffer into a run-length compressed record, expanding it again,
// the trimmed length of a span and the byte operations of the store and the editor.
#include "store/LineRecord.h"

#include <cstring>

#include "shell/DebugLog.h"
#include "shell/PelorinApp.h"

namespace {

constexpr std::uint8_t RUN_MARK = 0x80;   // set on the character that opens a run
constexpr std::uint8_t CHAR_MASK = 0x7F;

}  // namespace

void PelorinApp::clb2int(const LineBuffer& line) {
    const std::uint8_t* n = line.number;
    LogPrintf("clb2int: %-2.2x%-2.2x%-2.2x.%-2.2x%-2.2x%-2.2x=%s", n[0], n[1], n[2], n[3], n[4], n[5],
              line.text);
    copymem(&line, packedLine, LN_HDLEN);
    std::uint8_t* out = packedLine + LN_HDLEN;
    char previous = 0;
    int repeat = 0;
    int i = 0;
    for (int col = 0; col < LN_COLS && line.text[col] != 0; ++col) {
        char c = line.text[col];
        if (c == previous) {
            ++repeat;
        } else {
            if (repeat != 0) {
                out[i] = static_cast<std::uint8_t>(repeat + 1);
                out[i - 1] |= RUN_MARK;
                ++i;
                repeat = 0;
            }
            out[i++] = static_cast<std::uint8_t>(c);
        }
        previous = c;
    }
    // The final run (the trailing blanks) stays out of the record.
    packedLine[REC_LEN] = static_cast<std::uint8_t>(LN_HDLEN + i - 1);
}

namespace {

// Copies a stretch of single characters (bytes without the run mark) at once, after dropping what
// is left of skip; p and the counts move on. The screen composition expands 24 rows per line feed.
void expandplain(const std::uint8_t*& p, const std::uint8_t* end, char*& out, unsigned& n, int& skip) {
    // Bytes past skip + n are not needed; the scan goes eight bytes at a time while it can.
    const std::ptrdiff_t wanted = static_cast<std::ptrdiff_t>(skip) + static_cast<std::ptrdiff_t>(n);
    const std::uint8_t* limit = end - p > wanted ? p + wanted : end;
    const std::uint8_t* q = p;
    constexpr std::uint64_t MARKS = 0x8080808080808080ULL;
    for (std::uint64_t w; limit - q >= 8; q += 8) {
        std::memcpy(&w, q, sizeof w);
        if (w & MARKS) break;
    }
    while (q < limit && !(*q & RUN_MARK)) ++q;
    std::size_t len = static_cast<std::size_t>(q - p);
    std::size_t dropped = len < static_cast<std::size_t>(skip) ? len : static_cast<std::size_t>(skip);
    skip -= static_cast<int>(dropped);
    std::size_t copied = len - dropped < n ? len - dropped : n;
    copymem(p + dropped, out, copied);
    out += copied;
    n -= static_cast<unsigned>(copied);
    p = q;
}

// A run: its character, count times; a run mark as the last byte has no count and ends the record.
bool expandrun(const std::uint8_t*& p, const std::uint8_t* end, char*& out, unsigned& n, int& skip) {
    const std::uint8_t c = *p++ & CHAR_MASK;
    if (p == end) return false;
    unsigned times = *p++;
    unsigned dropped = times < static_cast<unsigned>(skip) ? times : static_cast<unsigned>(skip);
    skip -= static_cast<int>(dropped);
    times -= dropped;
    if (times > n) times = n;
    fillmem(out, times, c);
    out += times;
    n -= times;
    return true;
}

}  // namespace

void int2clb(const std::uint8_t* record, char* out, unsigned n, int skip) {
    const std::uint8_t* p = record + LN_HDLEN;
    const std::uint8_t* end = record + (record[REC_LEN] > LN_HDLEN ? record[REC_LEN] : LN_HDLEN);
    if (skip < 0) skip = 0;
    while (n > 0 && p < end) {
        if (!(*p & RUN_MARK))
            expandplain(p, end, out, n, skip);
        else if (!expandrun(p, end, out, n, skip))
            break;
    }
    fillmem(out, n, ' ');
}

int trimlen(const char* start, const char* end) {
    const char* p = end - 1;
    while (*p == ' ' && p > start) --p;
    return static_cast<int>(p - start) + 1;
}

void fillmem(void* start, std::size_t n, std::uint8_t value) { std::memset(start, value, n); }

void copymem(const void* src, void* dst, std::size_t n) { std::memcpy(dst, src, n); }

void shiftmem(std::uint8_t* start, std::uint8_t* end, std::ptrdiff_t distance) {
    if (end > start) std::memmove(start + distance, start, static_cast<std::size_t>(end - start));
}

void copytext(const char* src, char* dst) {
    while (*src) *dst++ = *src++;
}

void cpytxt(const LineBuffer& src, LineBuffer& dst) { copymem(src.text, dst.text, LN_EDITCOLS); }

void decbyte(std::uint8_t& counter) {
    if (counter != 0) --counter;
}
