// Line operations: finding lines by number, stepping across block boundaries and at both ends of the
// store, the nearest following line and the line for the top screen row.
#include <gtest/gtest.h>

#include <functional>

#include "tests/store_fixture.h"

namespace {

using namespace storetest;

// Lines 10 to 26 fill block 0; lines 30 and 31 are in block 1.
class TwoBlocks : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        StoreLines(10, 17);
        StoreLines(30, 2);
        ASSERT_EQ(TermBlocks(), "0 1");
    }
    std::uint64_t Here() const {
        std::uint64_t v = 0;
        for (int i = 0; i < 12; ++i) v = v * 10 + static_cast<std::uint64_t>(digitln(record, i));
        return v;
    }
    std::uint8_t* EndOf(int block) { return store->blkaddr(block) + tblen(store->blkaddr(block)) - 1; }
};

TEST_F(TwoBlocks, FindlnGivesThePlaceOfAMissingNumber) {
    EXPECT_EQ(Find(5), 0);
    EXPECT_EQ(cursor, store->termIndex);
    EXPECT_EQ(record, store->blkaddr(0) + TB_HEAD);
    EXPECT_EQ(Find(100), 0);
    EXPECT_EQ(cursor, store->termIndex + 1);
    EXPECT_EQ(record, EndOf(1));
    EXPECT_EQ(Find(27), 0);  // above block 0's last line, below block 1's first
    EXPECT_EQ(record, EndOf(0));
    std::uint8_t none[6] = {LN_MARKER, 0, 0, 0, 0, 0};
    EXPECT_EQ(store->findln(none, MODE_TERM, cursor, record), 0);
    EXPECT_EQ(cursor, nullptr);
    EXPECT_EQ(record, nullptr);
}

// The place after a block's last line, once a walk has found it, follows every write of the store's
// own: a line above the last goes where a walk from the block's start puts it.
TEST_F(TwoBlocks, ALineAboveTheLastGoesAtTheBlockEndAfterEveryWrite) {
    const struct {
        const char* write;
        std::function<void()> run;
    } writes[] = {
        {"nothing yet", [this] {}},
        {"a line appended", [this] { Store(40, "forty"); }},
        {"the last line longer", [this] { Store(40, "forty and a good deal more"); }},
        {"the last line shorter", [this] { Store(40, "4"); }},
        {"a line inserted before the last", [this] { Store(35, "thirty-five"); }},
        {"a line before the last longer", [this] { Store(31, "thirty-one, longer now"); }},
        {"the last line deleted", [this] {
             const Number n = Num(40);
             store->delln(n.data(), MODE_TERM);
         }},
        {"a line appended again", [this] { Store(50, "fifty"); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.write);
        w.run();
        for (int twice = 0; twice < 2; ++twice) {  // the first may walk, the second finds it known
            EXPECT_EQ(Find(1000), 0);
            EXPECT_EQ(cursor, store->termIndex + 1);
            EXPECT_EQ(record, EndOf(1));
            EXPECT_EQ(Find(27), 0);
            EXPECT_EQ(record, EndOf(0));
        }
        EXPECT_EQ(CheckStore(*store), "");
    }
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(TwoBlocks, NextAndPrevWalkAcrossBlocksAndStopAtTheEnds) {
    ASSERT_EQ(Find(10), 1);
    std::vector<std::uint64_t> forward{Here()};
    while (store->nextln(cursor, record)) forward.push_back(Here());
    std::vector<std::uint64_t> expected;
    for (std::uint64_t n = 10; n <= 26; ++n) expected.push_back(n);
    expected.push_back(30);
    expected.push_back(31);
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(cursor, store->termIndex + 2);  // the terminator
    EXPECT_EQ(record, EndOf(1));
    EXPECT_EQ(store->nextln(cursor, record), 0);
    EXPECT_EQ(cursor, store->termIndex + 2);

    std::vector<std::uint64_t> backward;
    while (store->prevln(cursor, record)) backward.push_back(Here());
    EXPECT_EQ(backward, std::vector<std::uint64_t>(expected.rbegin(), expected.rend()));
    EXPECT_EQ(cursor, store->termIndex);
    EXPECT_EQ(record, store->blkaddr(0) + TB_HEAD);

    ASSERT_EQ(Find(26), 1);
    ASSERT_EQ(store->nextln(cursor, record), 1);
    EXPECT_EQ(Here(), 30u);
    EXPECT_EQ(cursor, store->termIndex + 1);
    ASSERT_EQ(store->prevln(cursor, record), 1);
    EXPECT_EQ(Here(), 26u);
    EXPECT_EQ(cursor, store->termIndex);
    ASSERT_EQ(Find(100), 0);  // from the end marker of the last block: its last line
    ASSERT_EQ(store->prevln(cursor, record), 1);
    EXPECT_EQ(Here(), 31u);
}

TEST_F(TwoBlocks, FindgeGivesTheLineOrTheNextOneOrTheLast) {
    const struct {
        std::uint64_t n, found;
    } cases[] = {{5, 10}, {12, 12}, {27, 30}, {31, 31}, {999, 31}};
    for (const auto& c : cases) {
        Number n = Num(c.n);
        ASSERT_EQ(store->findge(n.data(), MODE_TERM, cursor, record), 1) << c.n;
        EXPECT_EQ(Here(), c.found) << c.n;
    }
}

TEST_F(StoreTest, FindgeWithoutBlocksLeavesTheOutputs) {
    EXPECT_EQ(store->findge(Num(15).data(), MODE_TERM, cursor, record), 0);
    EXPECT_EQ(cursor, nullptr);
    Store(10, "ten");
    Store(20, "twenty");
    ASSERT_EQ(store->findge(Num(15).data(), MODE_TERM, cursor, record), 1);
    EXPECT_EQ(Expand(record, 6), "twenty");
    EXPECT_EQ(store->findge(Num(15).data(), MODE_EDIT, cursor, record), 0);
    EXPECT_EQ(Expand(record, 6), "twenty");
}

TEST_F(StoreTest, FindtscGoesUpToTwentyThreeLinesAboveTheHostLine) {
    const struct {
        int lines;
        std::uint64_t top;
        int rowsLeft;
    } cases[] = {{10, 1, 14}, {100, 77, 0}};
    for (const auto& c : cases) {
        InitStore(TB_MAXBLOCKS);
        for (int i = 1; i <= c.lines; ++i) Store(i, "line " + std::to_string(i));
        const Number host = Num(c.lines);
        store->findtsc(host.data(), MODE_TERM, cursor, record);
        EXPECT_EQ(Expand(record, 12), Padded("line " + std::to_string(c.top), 12)) << c.lines;
        EXPECT_EQ(store->tscRowsLeft, c.rowsLeft);
        EXPECT_TRUE(events.errors.empty());
    }
    InitStore(TB_MAXBLOCKS);
    const LineNumber zero = {};  // the host line's number in a store that never had one
    store->findtsc(zero, MODE_TERM, cursor, record);
    EXPECT_EQ(events.errors, std::vector<std::string>{ErrorText("findtsc: current line not found", 2063)});
}

}  // namespace
