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

// Whole runs are dropped and written at once: the screen composition expands 24 rows per line feed.
void int2clb(const std::uint8_t* record, char* out, unsigned n, int skip) {
    const std::uint8_t* p = record + LN_HDLEN;
    const std::uint8_t* end = record + (record[REC_LEN] > LN_HDLEN ? record[REC_LEN] : LN_HDLEN);
    while (n > 0 && p < end) {
        std::uint8_t b = *p++;
        unsigned times = 1;
        if (b & RUN_MARK) {
            if (p == end) break;  // a run without its count
            times = *p++;
        }
        if (skip > 0) {
            unsigned dropped = times < static_cast<unsigned>(skip) ? times : static_cast<unsigned>(skip);
            skip -= static_cast<int>(dropped);
            times -= dropped;
        }
        if (times > n) times = n;
        const std::uint8_t c = b & CHAR_MASK;
        if (times == 1)
            *out = static_cast<char>(c);
        else
            fillmem(out, times, c);
        out += times;
        n -= times;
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
