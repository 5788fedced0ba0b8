// Line records: packing a line buffer into a run-length compressed record, expanding it again,
// the trimmed length of a span and the byte operations of the store and the editor.
#include "store/LineRecord.h"

#include <bit>
#include <cstring>

#include "store/TextStore.h"

namespace {

constexpr std::uint8_t RUN_MARK = 0x80;   // set on the character that opens a run
constexpr std::uint8_t CHAR_MASK = 0x7F;

// Eight bytes at a time, loaded and stored through memcpy: no alignment is assumed.
using Word = std::uint64_t;
constexpr int WORD = sizeof(Word);
constexpr Word ONES = 0x0101010101010101ULL;
constexpr Word HIGHS = 0x8080808080808080ULL;

Word load(const void* p) {
    Word w;
    std::memcpy(&w, p, WORD);
    return w;
}

void store(void* p, Word w) { std::memcpy(p, &w, WORD); }

// Whether one of the eight bytes is 0.
bool anyzero(Word w) { return ((w - ONES) & ~w & HIGHS) != 0; }

// A short fill without a library call.
void fillshort(char* dst, std::size_t n, std::uint8_t c) {
    const Word w = ONES * c;
    for (; n >= WORD; n -= WORD, dst += WORD) store(dst, w);
    for (; n > 0; --n) *dst++ = static_cast<char>(c);
}

// The columns up to the last one that is not blank: sixteen, then eight blanks at a time from the
// end; within the last word the highest byte that differs from a blank, on a little-endian machine.
int usedcols(const char* t) {
    constexpr Word BLANKS = ONES * ' ';
    int used = LN_COLS;
    while (used >= 2 * WORD && ((load(t + used - WORD) ^ BLANKS) | (load(t + used - 2 * WORD) ^ BLANKS)) == 0)
        used -= 2 * WORD;
    while (used >= WORD && load(t + used - WORD) == BLANKS) used -= WORD;
    if constexpr (std::endian::native == std::endian::little) {
        if (used >= WORD) return used - WORD + (std::bit_width(load(t + used - WORD) ^ BLANKS) + 7) / 8;
    }
    while (used > 0 && t[used - 1] == ' ') --used;
    return used;
}

// The record's data bytes as they are made, column by column: a character equal to the one before
// lengthens the pending run, any other closes it (its count after its character, which gets the run
// mark) and is written.
struct Packer {
    std::uint8_t* out;
    int i = 0;
    int repeat = 0;
    char previous = 0;

    void close() {
        if (repeat == 0) return;
        out[i] = static_cast<std::uint8_t>(repeat + 1);
        out[i - 1] |= RUN_MARK;
        ++i;
        repeat = 0;
    }
    void put(char c) {
        if (c == previous) {
            ++repeat;
            return;
        }
        close();
        out[i++] = static_cast<std::uint8_t>(c);
        previous = c;
    }
};

}  // namespace

// Eight columns at a time where they allow it: all equal to the one before (a run goes on), or each
// unlike the one before (eight characters written as they are); otherwise column by column, as at
// the end of the text and up to a zero byte. The trailing blanks are found from the end, eight at
// a time, and not packed.
void TextStore::clb2int(const LineBuffer& line) {
    if (Logging()) {
        const std::uint8_t* n = line.number;
        Log("clb2int: %-2.2x%-2.2x%-2.2x.%-2.2x%-2.2x%-2.2x=%s", n[0], n[1], n[2], n[3], n[4], n[5],
                  line.text);
    }
    copymem(&line, packedLine, LN_HDLEN);
    Packer pack{packedLine + LN_HDLEN};
    const char* t = line.text;
    // The blanks after the last column that is not blank are the final run, whatever their number:
    // the packing stops at the first of them.
    const int used = usedcols(t);
    const int stop = used < LN_COLS ? used + 1 : LN_COLS;
    int col = 0;
    if (t[0] != 0) {
        pack.put(t[0]);
        col = 1;
        for (; col + WORD <= stop; col += WORD) {
            const Word w = load(t + col);
            if (anyzero(w)) break;
            const Word changed = w ^ load(t + col - 1);
            if (changed == 0) {
                pack.repeat += WORD;
            } else if (!anyzero(changed)) {
                pack.close();
                store(pack.out + pack.i, w);
                pack.i += WORD;
                pack.previous = t[col + WORD - 1];
            } else {
                for (int k = 0; k < WORD; ++k) pack.put(t[col + k]);
            }
        }
        for (; col < stop && t[col] != 0; ++col) pack.put(t[col]);
    }
    // The final run (the trailing blanks) stays out of the record.
    packedLine[REC_LEN] = static_cast<std::uint8_t>(LN_HDLEN + pack.i - 1);
}

// Decodes the items of the record in order: a byte without the run mark is one character, a byte
// with it a run of its character as many times as the next byte says; a mark as the last byte has no
// count and ends the record. The first skip characters are dropped, the next n written; stretches
// of single characters go eight at a time.
void int2clb(const std::uint8_t* record, char* out, unsigned n, int skip) {
    const std::uint8_t* p = record + LN_HDLEN;
    const std::uint8_t* end = record + (record[REC_LEN] > LN_HDLEN ? record[REC_LEN] : LN_HDLEN);
    char* const outEnd = out + n;
    unsigned drop = skip > 0 ? static_cast<unsigned>(skip) : 0;
    while (drop > 0 && p < end) {
        if (drop >= WORD && end - p >= WORD && !(load(p) & HIGHS)) {
            p += WORD;
            drop -= WORD;
        } else if (!(*p & RUN_MARK)) {
            ++p;
            --drop;
        } else if (end - p < 2) {
            p = end;
        } else {
            const unsigned times = p[1];
            const unsigned dropped = times < drop ? times : drop;
            drop -= dropped;
            const std::size_t rest = times - dropped;
            const std::size_t shown = rest < n ? rest : n;
            fillshort(out, shown, *p & CHAR_MASK);
            out += shown;
            p += 2;
        }
    }
    while (out < outEnd && p < end) {
        for (; end - p >= WORD && outEnd - out >= WORD; p += WORD, out += WORD) {
            const Word w = load(p);
            if (w & HIGHS) break;
            store(out, w);
        }
        if (out == outEnd || p == end) break;
        if (!(*p & RUN_MARK)) {
            *out++ = static_cast<char>(*p++);
        } else if (end - p < 2) {
            break;
        } else {
            const std::size_t room = static_cast<std::size_t>(outEnd - out);
            const std::size_t times = p[1] < room ? p[1] : room;
            fillshort(out, times, *p & CHAR_MASK);
            out += times;
            p += 2;
        }
    }
    fillshort(out, static_cast<std::size_t>(outEnd - out), ' ');
}

int trimlen(const char* start, const char* end) {
    const char* p = end - 1;
    while (*p == ' ' && p > start) --p;
    return static_cast<int>(p - start) + 1;
}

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
