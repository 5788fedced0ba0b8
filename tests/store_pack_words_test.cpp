// Packing and expanding eight bytes at a time give exactly the bytes of the column-by-column rule, for
// lines of every shape: runs across and inside words, runs of every length, a zero byte in the text,
// and every skip and width of the expansion.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/store_fixture.h"

namespace {

using namespace storetest;

// The rule itself, one column at a time: the data bytes of the record and its length byte.
std::vector<std::uint8_t> PackByColumns(const LineBuffer& line) {
    std::vector<std::uint8_t> out(LN_HDLEN);
    for (int k = 0; k < LN_HDLEN; ++k) out[k] = reinterpret_cast<const std::uint8_t*>(&line)[k];
    char previous = 0;
    int repeat = 0;
    for (int col = 0; col < LN_COLS && line.text[col] != 0; ++col) {
        const char c = line.text[col];
        if (c == previous) {
            ++repeat;
        } else {
            if (repeat != 0) {
                out.back() |= 0x80;
                out.push_back(static_cast<std::uint8_t>(repeat + 1));
                repeat = 0;
            }
            out.push_back(static_cast<std::uint8_t>(c));
        }
        previous = c;
    }
    out.pop_back();  // the character of the final run; its count was never written
    out[REC_LEN] = static_cast<std::uint8_t>(out.size());
    return out;
}

// Items decoded one by one, the first skip characters dropped, n written, blanks after.
std::string ExpandByItems(const std::uint8_t* record, unsigned n, int skip) {
    std::string out;
    const int len = record[REC_LEN] > LN_HDLEN ? record[REC_LEN] : LN_HDLEN;
    for (int i = LN_HDLEN; i < len && out.size() < n;) {
        const std::uint8_t b = record[i++];
        int times = 1;
        if (b & 0x80) {
            if (i == len) break;
            times = record[i++];
        }
        for (; times > 0 && out.size() < n; --times) {
            if (skip > 0) {
                --skip;
            } else {
                out += static_cast<char>(b & 0x7F);
            }
        }
    }
    out.resize(n, ' ');
    return out;
}

std::string RandomText(std::mt19937& rng) {
    const int len = static_cast<int>(rng() % (LN_EDITCOLS + 1));
    std::string t;
    while (static_cast<int>(t.size()) < len) {
        const unsigned kind = rng() % 4;
        const char c = kind == 0 ? ' ' : static_cast<char>(33 + rng() % 94);
        const unsigned times = kind == 1 ? 2 + rng() % 20 : kind == 2 ? 1 + rng() % 3 : 1;
        t += std::string(times, c);
    }
    return t.substr(0, static_cast<std::size_t>(len));
}

TEST(PackByWords, GivesTheBytesOfTheColumnRule) {
    LoneStore s;
    std::vector<std::string> texts = {"", "A", "AB", "AA", "AAA", std::string(140, 'x'), std::string(139, 'y') + "z",
                                      "a  b   c    d", "HELLO  WORLD", std::string(8, 'q') + "rstuvwxy" + std::string(9, 'q'),
                                      std::string(LN_COLS, 'w'), std::string(LN_COLS - 1, ' ') + "v",
                                      std::string(LN_COLS - 9, ' ') + "u", "t" + std::string(LN_COLS - 2, ' ') + "s"};
    std::mt19937 rng(11);
    for (int i = 0; i < 3000; ++i) texts.push_back(RandomText(rng));
    for (const std::string& text : texts) {
        for (int zeroAt : {-1, 0, 5, 70, 139}) {
            LineBuffer line = MakeLine(42, text, 7);
            if (zeroAt >= 0) line.text[zeroAt] = 0;
            s.store.clb2int(line);
            const std::vector<std::uint8_t> want = PackByColumns(line);
            const std::vector<std::uint8_t> got(s.store.packedLine, s.store.packedLine + want.size());
            ASSERT_EQ(got, want) << "text [" << text << "] zero at " << zeroAt;
        }
    }
}

TEST(ExpandByWords, GivesTheColumnsOfTheItemRule) {
    LoneStore s;
    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        const std::string text = RandomText(rng);
        s.store.clb2int(MakeLine(1, text));
        std::vector<std::uint8_t> record(s.store.packedLine, s.store.packedLine + s.store.packedLine[REC_LEN]);
        if (i % 5 == 0 && record.size() > LN_HDLEN) record.back() |= 0x80;  // a run mark without its count
        record[REC_LEN] = static_cast<std::uint8_t>(record.size());
        for (unsigned n : {0u, 1u, 7u, 8u, 80u, 140u}) {
            for (int skip : {-3, 0, 1, 7, 8, 9, 21, 60, 139, 200}) {
                std::string got(n + 8, '#');
                int2clb(record.data(), got.data(), n, skip);
                ASSERT_EQ(got.substr(0, n), ExpandByItems(record.data(), n, skip)) << text << " n " << n << " skip " << skip;
                ASSERT_EQ(got.substr(n), std::string(8, '#')) << "written past the columns asked for";
            }
        }
    }
}

}  // namespace
