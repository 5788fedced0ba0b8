// Regression tests for faults the fuzz targets found, and guards for the faster forms of the hot store
// routines: each must give exactly what the plain form gives, also for malformed records and indexes.
#include <gtest/gtest.h>

#include <random>

#include "settings/AppSettings.h"
#include "base/DebugLog.h"
#include "store/BlockWalk.h"
#include "tests/store_fixture.h"
#include "tests/support/TestHome.h"

namespace {

using namespace storetest;

// A last line that ends in a lone carriage return keeps it when the writer adds lines after it: a
// line feed alone would have joined the two into one CR LF line end and changed the line.
TEST(QualityRegression, WriterKeepsTheCarriageReturnOfAnUnterminatedLastLine) {
    struct Case {
        const char* what;
        std::string before;
        std::string after;
    } const cases[] = {
        {"no section", "[Options]\nFontFace=Courier\r", "[Options]\nFontFace=Courier\r\r\n[Connections]\r\nDefault=h|23\r\n"},
        {"section without the key", "[Connections]\nOther=x\r", "[Connections]\nOther=x\r\r\nDefault=h|23\r\n"},
    };
    for (const Case& c : cases) {
        TestHome home;
        home.WriteSettings(c.before);
        AppSettings s;
        s.SetDefaultConnection({"h", 23});
        EXPECT_EQ(home.ReadFile(home.SettingsPath()), c.after) << c.what;
        AppSettings again;
        again.ReadSettings();
        EXPECT_EQ(again.defaultConnection.host, "h") << c.what;
        if (c.before.find("FontFace") != std::string::npos) {
            EXPECT_EQ(again.fontFace, "Courier\r") << c.what;
        }
    }
}

// The plain expansion, one character at a time.
std::string PlainExpand(const std::uint8_t* record, unsigned n, int skip) {
    std::string out;
    const std::uint8_t* p = record + LN_HDLEN;
    const std::uint8_t* end = record + (record[REC_LEN] > LN_HDLEN ? record[REC_LEN] : LN_HDLEN);
    int dropped = 0;
    while (out.size() < n && p < end) {
        std::uint8_t b = *p++;
        int times = 1;
        if (b & 0x80) {
            if (p == end) break;
            times = *p++;
        }
        for (; times > 0 && out.size() < n; --times) {
            if (dropped < skip)
                ++dropped;
            else
                out += static_cast<char>(b & 0x7F);
        }
    }
    out.resize(n, ' ');
    return out;
}

// Records of any bytes: runs with counts of 0 and up to 255, a run mark as the last byte, lengths
// below the header and up to 255, runs far longer than a screen row.
TEST(QualityGuard, ExpansionEqualsThePlainFormForAnyRecord) {
    std::mt19937 rng(3);
    std::uint8_t record[LN_HDLEN + 256];
    for (int i = 0; i < 3000; ++i) {
        for (std::uint8_t& b : record) {
            const unsigned r = rng() % 8;
            b = static_cast<std::uint8_t>(r == 0 ? 0x80 | rng() % 128 : r == 1 ? rng() % 256 : 32 + rng() % 95);
        }
        record[REC_LEN] = static_cast<std::uint8_t>(i % 7 == 0 ? rng() % LN_HDLEN : rng() % 256);
        for (unsigned n : {0u, 1u, 7u, 80u, 140u}) {
            for (int skip : {-3, 0, 1, 8, 59, 60, 61, 150, 300}) {
                const std::string expected = PlainExpand(record, n, skip);
                std::string out(n + 8, '#');
                int2clb(record, out.data(), n, skip);
                ASSERT_EQ(out.substr(0, n), expected) << i << " n=" << n << " skip=" << skip;
                ASSERT_EQ(out.substr(n), std::string(8, '#')) << "wrote past n";
            }
        }
    }
}

TEST(QualityGuard, NumberComparisonIsByteWiseUnsigned) {
    std::mt19937 rng(4);
    for (int i = 0; i < 20000; ++i) {
        std::uint8_t a[6], b[6];
        for (int k = 0; k < 6; ++k) {
            a[k] = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0xFF - rng() % 2 : rng() % 256);
            b[k] = rng() % 3 == 0 ? a[k] : static_cast<std::uint8_t>(rng() % 256);
        }
        int expected = 0;
        for (int k = 0; k < 6 && expected == 0; ++k)
            if (a[k] != b[k]) expected = a[k] > b[k] ? 1 : -1;
        ASSERT_EQ(cmpln(a, b), expected) << i;
        ASSERT_EQ(cmpln(b, a), -expected) << i;
    }
}

// The entry the plain walk finds: forward to the first marker, then back to the last entry whose
// first number does not exceed the number; the first entry when there is none, 0 for an empty index.
int PlainFindidx(TextStore& store, const std::uint8_t* number, int mode, IndexEntry*& cursor) {
    cursor = store.idxstart(mode);
    while (!ismarker(cursor)) ++cursor;
    for (--cursor; !ismarker(cursor); --cursor)
        if (cmpln(cursor->first, number) <= 0) return 1;
    ++cursor;
    return ismarker(cursor) ? 0 : 1;
}

class QualityStore : public StoreTest {
protected:
    // Looks up numbers around every stored line, and before and after them all.
    void ExpectPlainLookups(std::uint64_t last) {
        for (std::uint64_t v = 0; v <= last + 2; ++v) {
            const Number n = Num(v);
            IndexEntry* fast = nullptr;
            IndexEntry* plain = nullptr;
            const int found = store->findidx(n.data(), MODE_TERM, fast);
            ASSERT_EQ(found, PlainFindidx(*store, n.data(), MODE_TERM, plain)) << v;
            ASSERT_EQ(fast, plain) << v;
        }
    }
};

// Through filling, recycling and with a block count that disagrees with the index.
TEST_F(QualityStore, IndexLookupEqualsThePlainWalk) {
    InitStore(5);
    ExpectPlainLookups(3);
    std::uint64_t v = 1;
    for (; v <= 40; ++v) Store(v, TextOfRecord(9 + static_cast<int>(v % 9) * 13));
    ExpectPlainLookups(v);
    for (; v <= 400; ++v) Store(v, TextOfRecord(9 + static_cast<int>(v % 9) * 13));
    ASSERT_EQ(CheckStore(*store), "");
    ExpectPlainLookups(v);
    for (int wrong : {-1, 0, 1, 2, 3, 300}) {
        const int saved = store->termBlockCount;
        store->termBlockCount = wrong;
        ExpectPlainLookups(v);
        store->termBlockCount = saved;
    }
}

// Without logging the dump writes nothing, but its walk still finds a record that is too short.
TEST_F(QualityStore, DumpChecksRecordsWithLoggingOff) {
    Store(1, "one");
    Store(2, "two");
    store->blkaddr(0)[TB_HEAD + REC_LEN] = 3;
    store->DebugDump("from keypress");
    EXPECT_EQ(events.log, "");
    EXPECT_EQ(events.errors, std::vector<std::string>{ErrorText("DebugDump: bad line length", 3737)});
}

}  // namespace
