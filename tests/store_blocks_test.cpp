// Textblocks and indexes: storing into blocks, the 1024-byte boundary, moving a line that no longer
// fits, recycling the oldest block, giving blocks back and the internal errors of the store.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/store_fixture.h"

namespace {

using namespace storetest;

TEST_F(StoreTest, FirstStoreTakesBlockZero) {
    EXPECT_EQ(CheckStore(*store), "");
    // With nothing stored, findidx returns 0 but still sets the cursor: to slot 2 of the index
    // area for terminal mode and to slot 1 for edit mode.
    EXPECT_EQ(store->findidx(Num(1).data(), MODE_TERM, cursor), 0);
    EXPECT_EQ(cursor, &store->indexArea[2]);
    EXPECT_EQ(store->findidx(Num(1).data(), MODE_EDIT, cursor), 0);
    EXPECT_EQ(cursor, &store->indexArea[1]);
    Store(1, "HELLO");
    EXPECT_EQ(TermBlocks(), "0");
    EXPECT_EQ(store->termBlockCount, 1);
    EXPECT_EQ(store->termIndex->count, 1);
    EXPECT_EQ(NumberAt(store->termIndex->first), Num(1));
    EXPECT_EQ(store->blockOwner[0], MODE_TERM);
    EXPECT_EQ(store->termLineCount, 1);
    EXPECT_EQ(store->fg_fewlines, 1);
    EXPECT_EQ(CheckStore(*store), "");
}

TEST_F(StoreTest, ReplacingKeepsTheCountAndMovesTheRest) {
    Store(1, "first");
    Store(2, TextOfRecord(50));
    Store(3, "third line");
    std::uint8_t* block = store->blkaddr(0);
    int used = tblen(block);
    Store(2, TextOfRecord(20));
    EXPECT_EQ(store->termIndex->count, 3);
    EXPECT_EQ(tblen(block), used - 30);
    ASSERT_EQ(Find(3), 1);
    EXPECT_EQ(Expand(record), Padded("third line"));
    Store(2, TextOfRecord(80));
    EXPECT_EQ(tblen(block), used + 30);
    ASSERT_EQ(Find(2), 1);
    EXPECT_EQ(Expand(record), Padded(TextOfRecord(80)));
    EXPECT_EQ(CheckStore(*store), "");
}

TEST_F(StoreTest, InsertsInOrderAndLowersTheFirstNumber) {
    // The order covers an append (9), an insert between two lines (7) and one before the first
    // (2), which must also lower the first number in the index.
    for (std::uint64_t n : {5, 9, 7, 2}) Store(n, "line " + std::to_string(n));
    EXPECT_EQ(store->termIndex->count, 4);
    EXPECT_EQ(NumberAt(store->termIndex->first), Num(2));
    ASSERT_EQ(Find(2), 1);
    std::string order;
    do order += Expand(record, 6).substr(5, 1);
    while (store->nextln(cursor, record));
    EXPECT_EQ(order, "2579");
    EXPECT_EQ(CheckStore(*store), "");
}

TEST_F(StoreTest, ARecordFillingTheBlockToExactly1024BytesStays) {
    const struct {
        int len;
        int blocks;
    } cases[] = {{18, 1}, {19, 2}};
    // The block head takes 3 bytes and each of the 17 records 59, which makes 1006. A record of 18
    // bytes gives exactly 1024 and stays; one of 19 would give 1025 and opens a second block.
    for (const auto& c : cases) {
        InitStore(TB_MAXBLOCKS);
        StoreLines(1, 17);
        ASSERT_EQ(tblen(store->blkaddr(0)), 1006);
        Store(18, TextOfRecord(c.len));
        EXPECT_EQ(store->termBlockCount, c.blocks) << c.len;
        EXPECT_EQ(tblen(store->blkaddr(0)), c.blocks == 1 ? 1024 : 1006) << c.len;
        EXPECT_EQ(CheckStore(*store), "");
    }
}

TEST_F(StoreTest, TheNewestLineThatGrowsMovesIntoABlockOfItsOwn) {
    StoreLines(1, 17);
    Store(18, "");
    EXPECT_EQ(tblen(store->blkaddr(0)), 1015);
    EXPECT_EQ(store->termIndex->count, 18);
    events.level = 1;
    Store(18, TextOfRecord(59));
    EXPECT_NE(events.log.find("== Debug dump Leaving splittr\n"), std::string::npos);
    EXPECT_EQ(TermBlocks(), "0 1");
    EXPECT_EQ(store->termIndex[0].count, 17);
    EXPECT_EQ(tblen(store->blkaddr(0)), 1006);
    EXPECT_EQ(store->termIndex[1].count, 1);
    EXPECT_EQ(NumberAt(store->termIndex[1].first), Num(18));
    ASSERT_EQ(Find(18), 1);
    EXPECT_EQ(cursor, store->termIndex + 1);
    EXPECT_EQ(Expand(record), Padded(TextOfRecord(59)));
    EXPECT_EQ(CheckStore(*store), "");
}

TEST_F(StoreTest, AFullPoolRecyclesTheOldestBlock) {
    InitStore(5);
    StoreLines(1, 5 * 17);
    EXPECT_EQ(TermBlocks(), "0 1 2 3 4");
    EXPECT_EQ(store->termLineCount, 85);
    Store(86, TextOfRecord(59));
    EXPECT_EQ(TermBlocks(), "1 2 3 4 0");
    EXPECT_EQ(Find(1), 0);
    EXPECT_EQ(Find(17), 0);
    EXPECT_EQ(Find(18), 1);
    EXPECT_EQ(Find(86), 1);
    EXPECT_EQ(NumberAt(store->termIndex[4].first), Num(86));
    EXPECT_EQ(store->termLineCount, 69);
    EXPECT_EQ(store->blockOwner[0], MODE_TERM);
    EXPECT_EQ(CheckStore(*store), "");
}

TEST_F(StoreTest, DelblkOfNoBlockOnlyLogs) {
    StoreLines(1, 20);
    IndexEntry slots[IDX_SLOTS];
    std::memcpy(slots, store->indexArea, sizeof slots);
    int owners[TB_MAXBLOCKS];
    std::memcpy(owners, store->blockOwner, sizeof owners);
    // Switched on only after the lines are stored, so the log begins with what delblk writes. The
    // rfind from position 0 below tests for that beginning.
    events.level = 1;
    store->delblk(NO_BLOCK);
    EXPECT_EQ(std::memcmp(slots, store->indexArea, sizeof slots), 0);
    EXPECT_EQ(std::memcmp(owners, store->blockOwner, sizeof owners), 0);
    EXPECT_EQ(store->termBlockCount, 2);
    EXPECT_EQ(store->termLineCount, 20);
    EXPECT_EQ(events.log.rfind("delblk called for block 255\n== Debug dump delblk end\n", 0), 0u);
}

TEST_F(StoreTest, DeletingLinesGivesAnEmptiedBlockBack) {
    StoreLines(1, 18);
    EXPECT_EQ(TermBlocks(), "0 1");
    EXPECT_EQ(store->delln(Num(1).data(), MODE_TERM), 1);
    EXPECT_EQ(store->delln(Num(1).data(), MODE_TERM), 0);
    EXPECT_EQ(NumberAt(store->termIndex->first), Num(2));
    EXPECT_EQ(store->termIndex->count, 16);
    EXPECT_EQ(tblen(store->blkaddr(0)), 1006 - 59);
    EXPECT_EQ(CheckStore(*store), "");
    EXPECT_EQ(store->delln(Num(18).data(), MODE_TERM), 1);
    EXPECT_EQ(TermBlocks(), "0");
    EXPECT_EQ(store->blockOwner[1], 0);
    EXPECT_EQ(store->termLineCount, 16);
    EXPECT_EQ(CheckStore(*store), "");
}

TEST_F(StoreTest, ABadLineLengthEndsTheSearchInsideTheBlock) {
    Store(1, "one");
    Store(2, "two");
    Store(3, "three");
    std::uint8_t* block = store->blkaddr(0);
    // The next record starts right after the block head and the length of the first record, here
    // at 3 + 12 = 15.
    std::uint8_t* second = block + TB_HEAD + block[TB_HEAD + REC_LEN];
    second[REC_LEN] = 0;
    EXPECT_NE(CheckStore(*store), "");
    EXPECT_EQ(Find(3), 0);
    EXPECT_EQ(events.errors, std::vector<std::string>{ErrorText("findln: bad line length", 1017)});
    EXPECT_EQ(record, second);
    Store(4, "four");  // goes in before the bad record; nothing is written outside the block
    // The head, the three records with their original lengths, and 13 bytes for "four": 41 + 13 =
    // 54.
    EXPECT_EQ(tblen(block), 3 + 12 + 12 + 14 + 13);
}

TEST_F(StoreTest, ABadModeIsReportedAndStoredAsTerminalMode) {
    Store(1, "x", 3);
    EXPECT_EQ(events.errors, std::vector<std::string>{ErrorText("addln: bad program mode", 1539)});
    EXPECT_EQ(store->termLineCount, 1);
    EXPECT_EQ(CheckStore(*store), "");
}

TEST_F(StoreTest, WithoutAFreeBlockNothingIsTakenIntoUse) {
    InitStore(5);
    // No block is free and none belongs to terminal mode, so there is nothing to recycle either.
    for (int b = 0; b < 5; ++b) store->blockOwner[b] = MODE_EDIT;  // as if edit mode held them all
    int block = 0;
    // The return value is 1 here too; it is the block number of -1 that tells the caller there is
    // no block.
    EXPECT_EQ(store->freeblk(MODE_EDIT, block), 1);
    EXPECT_EQ(block, -1);
    EXPECT_EQ(events.errors, (std::vector<std::string>{ErrorText("freeblk: TarnEditor mode not yet implemented", 855),
                                                    ErrorText("freeblk: free edit mode not implemented", 867),
                                                    ErrorText("freeblk: found bad textblock number", 873)}));
    // Empties the error list, so that the next comparison sees only the messages of addblk.
    events.TakeErrors();
    IndexEntry slots[IDX_SLOTS];
    std::memcpy(slots, store->indexArea, sizeof slots);
    store->clb2int(MakeLine(1, "line"));
    EXPECT_EQ(store->addblk(store->packedLine, MODE_TERM), nullptr);
    EXPECT_EQ(events.errors, (std::vector<std::string>{ErrorText("freeblk: free edit mode not implemented", 867),
                                                    ErrorText("freeblk: found bad textblock number", 873)}));
    // With no block to be had, the line is dropped: index, counts and owners must all stay as they
    // were.
    store->addln(store->packedLine, MODE_TERM);
    EXPECT_EQ(std::memcmp(slots, store->indexArea, sizeof slots), 0);
    EXPECT_EQ(store->termBlockCount, 0);
    EXPECT_EQ(store->termLineCount, 0);
    for (int b = 0; b < 5; ++b) EXPECT_EQ(store->blockOwner[b], MODE_EDIT);
}

}  // namespace
