// Line records: packing line buffers, expanding records with and without skip, trimlen, byte moves.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/store_fixture.h"

namespace {

using namespace storetest;

// Checks the path from a line buffer to a packed record and back, then the small byte helpers.
// clb2int leaves its result in the store's packedLine, which the next call overwrites, so each
// case checks its record before packing another. Data cuts out the bytes after the header, and
// Expand turns a record back into columns. A LoneStore without a pool is enough, because nothing
// here is added to the store.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> Data(const std::uint8_t* record) {
    return std::vector<std::uint8_t>(record + LN_HDLEN, record + record[REC_LEN]);
}

TEST(LineRecord, PacksTheWorkedExamples) {
    LoneStore s;
    // The top bit marks a character as a run, and the byte after it holds the run's length.
    const std::uint8_t X = 'X' | 0x80, A = 'A' | 0x80, blank = ' ' | 0x80;
    // The blanks that fill the buffer after the text form its final run, which is not stored: ""
    // leaves a bare header, and "XXX" just the marked X and 3.
    const struct {
        std::string text;
        std::vector<std::uint8_t> data;
    } cases[] = {
        {"", {}},
        {"AB", {'A', 'B'}},
        {"XXX", {X, 3}},
        {"AAB", {A, 2, 'B'}},
        {"A  B", {'A', blank, 2, 'B'}},
        {"B" + std::string(139, 'A'), {'B', A, 139}},
        {TextOfRecord(149), Bytes(TextOfRecord(149))},
    };
    for (const auto& c : cases) {
        s.store.clb2int(MakeLine(7, c.text, 3));
        EXPECT_EQ(Data(s.store.packedLine), c.data) << '"' << c.text << '"';
        EXPECT_EQ(s.store.packedLine[REC_LEN], LN_HDLEN + c.data.size());
        EXPECT_EQ(NumberAt(s.store.packedLine), Num(7));
        EXPECT_EQ(s.store.packedLine[REC_INPUTCOL], 3);
        EXPECT_EQ(s.store.packedLine[REC_ZERO], 0);
        EXPECT_EQ(Expand(s.store.packedLine), Padded(c.text)) << '"' << c.text << '"';
    }
    s.store.clb2int(MakeLine(7, ""));
    EXPECT_EQ(Expand(s.store.packedLine, SCR_COLS), std::string(SCR_COLS, ' '));
}

TEST(LineRecord, WritesTheTraceLine) {
    LoneStore s;
    s.events.level = 1;
    s.store.clb2int(MakeLine(12340056, "HI"));
    // The trace gives all twelve digits of the number and the full buffer width, trailing blanks
    // included.
    EXPECT_EQ(s.events.log, "clb2int: 000012.340056=" + Padded("HI", LN_COLS) + "\n");
}

TEST(LineRecord, ExpandsWithSkipCounts) {
    LoneStore s;
    const std::string text = "0123456789abcdeFFFFFFgh";  // a run of six F from column 15
    s.store.clb2int(MakeLine(1, text));
    const struct {
        unsigned n;
        int skip;
        std::string out;
    } cases[] = {
        {10, 10, "abcdeFFFFF"},
        {8, 17, "FFFFgh  "},          // the skip ends inside the run
        {5, 21, "gh   "},
        {6, 40, "      "},            // beyond the end of the text
        {3, 0, "012"},                // stops in the middle of the text
        {4, 16, "FFFF"},              // stops in the middle of the run
    };
    for (const auto& c : cases) EXPECT_EQ(Expand(s.store.packedLine, c.n, c.skip), c.out) << c.skip;
}

TEST(LineRecord, ExpandingReadsNothingOutsideTheRecord) {
    // Bytes after the record that would decode to text if they were read.
    std::uint8_t rec[16] = {0, 0, 0, 0, 0, 1, 11, 0, 0, 'A', 'B' | 0x80, 'Z', 'Z', 'Z', 'Z', 'Z'};
    // Length 11 ends the record right after the marked B. Taking the next byte as its count would
    // give 'Z', that is 90, and fill the output with B.
    EXPECT_EQ(Expand(rec, 5), "A    ");  // a run mark as the last data byte has no count
    rec[REC_LEN] = 5;                    // shorter than a header
    EXPECT_EQ(Expand(rec, 5), "     ");
}

// Random lines of characters 1..127 with runs: packing and expanding gives the columns back.
TEST(LineRecord, PackAndExpandRoundTripsRandomLines) {
    LoneStore s;
    std::mt19937 rng(20240601);
    for (int iteration = 0; iteration < 3000; ++iteration) {
        // Starts from an all-blank line, so the columns after the random text stay blank.
        LineBuffer line = MakeLine(iteration, "");
        int col = 0;
        int end = static_cast<int>(rng() % (LN_EDITCOLS + 1));
        while (col < end) {
            // Zero is left out because it ends the text, and values above 127 because their top
            // bit would read as a run mark.
            char c = static_cast<char>(1 + rng() % 127);
            if (rng() % 4 == 0) c = ' ';
            int run = rng() % 3 == 0 ? 1 + static_cast<int>(rng() % 40) : 1;
            for (int k = 0; k < run && col < end; ++k) line.text[col++] = c;
        }
        s.store.clb2int(line);
        // Packing never lengthens a line, since a run of two or more takes two bytes; 140 columns
        // need at most 140 data bytes after the header.
        ASSERT_LE(s.store.packedLine[REC_LEN], LN_MAXREC);
        ASSERT_GE(s.store.packedLine[REC_LEN], LN_HDLEN);
        std::string columns(line.text, LN_EDITCOLS);
        ASSERT_EQ(Expand(s.store.packedLine), columns) << iteration;
        int skip = static_cast<int>(rng() % 150);
        // Skips go up to 149, and substr throws for a start beyond the 140 columns.
        std::string shown = skip < LN_EDITCOLS ? columns.substr(skip) : "";
        ASSERT_EQ(Expand(s.store.packedLine, SCR_COLS, skip), Padded(shown, SCR_COLS)) << iteration;
        // Characters are at least 1 and run counts at least 2, so no data byte is zero.
        for (int i = LN_HDLEN; i < s.store.packedLine[REC_LEN]; ++i) ASSERT_NE(s.store.packedLine[i], 0);
    }
}

TEST(LineRecord, TrimlenEndsAtTheLastNonBlank) {
    const struct {
        const char* text;
        int len;
    } cases[] = {{"abc", 3}, {"ab  ", 2}, {"    ", 1}, {" ", 1}, {"x", 1}, {"  x ", 3}};
    // The second pointer is one past the end. Leading blanks count, so "  x " gives 3, and an
    // all-blank text gives 1, not 0.
    for (const auto& c : cases) {
        std::string t = c.text;
        EXPECT_EQ(trimlen(t.data(), t.data() + t.size()), c.len) << '"' << c.text << '"';
    }
}

TEST(LineRecord, ShiftMovesOverlappingRangesBothWays) {
    std::uint8_t up[8] = {1, 2, 3, 4, 5, 0, 0, 0};
    // Bytes 0 to 4 move to 3 to 7; copying from the front would overwrite bytes 3 and 4 before
    // they were read.
    shiftmem(up, up + 5, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(up + 3, up + 8), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    std::uint8_t down[8] = {0, 0, 1, 2, 3, 4, 5, 6};
    // Downwards the danger is reversed: bytes 2 to 7 move to 0 to 5, which needs the front copied
    // first.
    shiftmem(down + 2, down + 8, -2);
    EXPECT_EQ(std::vector<std::uint8_t>(down, down + 6), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    std::uint8_t counter = 1;
    decbyte(counter);
    // The second call finds 0 and leaves it there instead of wrapping to 255.
    decbyte(counter);
    EXPECT_EQ(counter, 0);
}

}  // namespace
