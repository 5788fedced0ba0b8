// Helpers for the store tests: a fresh store of a chosen size, numbers from integers, lines from texts.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "store/StoreCheck.h"
#include "tests/support/TestHome.h"

namespace storetest {

using Number = std::array<std::uint8_t, 6>;

// The number whose twelve digits IIIIIIFFFFFF are those of value: Num(1) is 000000.000001.
inline Number Num(std::uint64_t value) {
    Number n{};
    for (int k = 5; k >= 0; --k) {
        int low = static_cast<int>(value % 10);
        value /= 10;
        int high = static_cast<int>(value % 10);
        value /= 10;
        n[k] = static_cast<std::uint8_t>((high << 4) | low);
    }
    return n;
}

// The number stored at p (a record, an entry or a buffer).
inline Number NumberAt(const std::uint8_t* p) { return {p[0], p[1], p[2], p[3], p[4], p[5]}; }

// A line buffer with the text from column 0, blanks after it.
inline LineBuffer MakeLine(std::uint64_t number, const std::string& text, std::uint8_t inputCol = LN_NOCOL) {
    LineBuffer line{};
    Number n = Num(number);
    for (int k = 0; k < 6; ++k) line.number[k] = n[k];
    line.inputCol = inputCol;
    for (int c = 0; c < LN_COLS; ++c) line.text[c] = c < static_cast<int>(text.size()) ? text[c] : ' ';
    line.term = 0;
    return line;
}

// A text that packs into a record of exactly len bytes (9 to 149): no two neighbours alike.
inline std::string TextOfRecord(int len) {
    std::string t;
    for (int i = 0; i < len - LN_HDLEN; ++i) t += static_cast<char>('A' + i % 2);
    return t;
}

// Packs the line and stores it, as the terminal does.
inline void Store(std::uint64_t number, const std::string& text, int mode = MODE_TERM) {
    theApp.clb2int(MakeLine(number, text));
    theApp.addln(theApp.packedLine, mode);
}

inline std::string Expand(const std::uint8_t* record, unsigned n = LN_EDITCOLS, int skip = 0) {
    std::string out(n, '\0');
    int2clb(record, out.data(), n, skip);
    return out;
}

inline std::string Padded(const std::string& text, std::size_t n = LN_EDITCOLS) {
    std::string out = text.substr(0, n);
    out.resize(n, ' ');
    return out;
}

// The block numbers of the terminal index, in index order.
inline std::string TermBlocks() {
    std::string list;
    for (const IndexEntry* e = theApp.termIndex; e->first[0] != LN_MARKER; ++e) {
        if (!list.empty()) list += ' ';
        list += std::to_string(e->block);
    }
    return list;
}

// The text of the internal-error box for a message raised at a line.
inline std::string ErrorText(const std::string& message, int line) {
    return "pelorin detected an error:\r\n\r\n" + message + "\r\n\r\nin PelorinApp at line " + std::to_string(line);
}

// Stores count lines of records of len bytes, numbered from first on; 17 lines of 59 bytes fill a
// block to 1006 bytes, 6 lines of 149 bytes to 897.
inline void StoreLines(std::uint64_t first, int count, int len = 59) {
    for (int i = 0; i < count; ++i) Store(first + i, TextOfRecord(len));
}

// A fresh application with an empty store of the given size, in terminal mode.
class StoreTest : public ::testing::Test {
protected:
    void InitStore(int blocks) {
        theApp.settings.nTextblocks = blocks;
        theApp.programMode = MODE_TERM;
        theApp.initpool();
        theApp.initidx();
    }
    void SetUp() override { InitStore(TB_MAXBLOCKS); }

    int Find(std::uint64_t number) {
        Number n = Num(number);
        return theApp.findln(n.data(), MODE_TERM, cursor, record);
    }

    TestHome home;
    IndexEntry* cursor = nullptr;
    std::uint8_t* record = nullptr;
};

}  // namespace storetest
