// Line records (compressed stored lines), line buffers and the byte operations of the store and editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "store/LineNumber.h"

constexpr int LN_HDLEN = 9;       // record header length, and the smallest record
constexpr int LN_COLS = 142;      // text columns of a line buffer
constexpr int LN_EDITCOLS = 140;  // columns that editing writes
constexpr int LN_MAXREC = LN_HDLEN + LN_EDITCOLS;  // longest record clb2int makes
constexpr std::uint8_t LN_NOCOL = 255;             // inputCol not set

// Record header, as it stands at the start of every record and line buffer.
// Bytes 0-5 number, 6 length, 7 inputCol, 8 zero, then the compressed text.
constexpr int REC_LEN = 6;
constexpr int REC_INPUTCOL = 7;
constexpr int REC_ZERO = 8;

// A record pointer that stands on a line (not on nothing and not on a block's end marker).
inline bool isline(const std::uint8_t* record) { return record != nullptr && record[0] != LN_MARKER; }

// The expanded form of hostLine and editLine.
struct LineBuffer {
    LineNumber number;
    std::uint8_t length;    // not used by the buffer
    std::uint8_t inputCol;  // 255: not set
    std::uint8_t zero;      // always 0
    char text[LN_COLS];     // columns 0..141; 140 and 141 always blank
    char term;              // 0
};
static_assert(sizeof(LineBuffer) == 152, "LineBuffer layout");

// Record to columns: exactly n columns of out, the first skip characters dropped, blank-filled.
void int2clb(const std::uint8_t* record, char* out, unsigned n, int skip);
// Length from start up to and including the last non-blank before end; 1 for an all-blank span.
int trimlen(const char* start, const char* end);

// Byte operations; inline, so that a copy or fill of a known size is made in place.
inline void fillmem(void* start, std::size_t n, std::uint8_t value) { std::memset(start, value, n); }
inline void copymem(const void* src, void* dst, std::size_t n) { std::memcpy(dst, src, n); }
// Moves [start, end) by distance bytes; safe for overlapping ranges.
void shiftmem(std::uint8_t* start, std::uint8_t* end, std::ptrdiff_t distance);
void copytext(const char* src, char* dst);  // a zero-terminated text without its terminator
void cpytxt(const LineBuffer& src, LineBuffer& dst);  // the 140 editable columns
void decbyte(std::uint8_t& counter);                  // minus one unless 0
