// The automatic dump after a recycle or split: with logging off it walks again only the blocks
// written since they were last found sound; the dump key and any dump with logging on walk them all.
#include <gtest/gtest.h>

#include "tests/store_fixture.h"

namespace {

using namespace storetest;

class AutoDumpTest : public StoreTest {
protected:
    // Two blocks, the first walked sound by a dump, then a record of it cut short behind the
    // store's back: no write of the store's own has touched it since.
    void SetUp() override {
        StoreTest::SetUp();
        StoreLines(1, 17);
        StoreLines(18, 3);  // the eighteenth line opens block 1
        ASSERT_EQ(TermBlocks(), "0 1");
        store->autodump("delblk end");
        ASSERT_TRUE(events.errors.empty());
        store->blkaddr(0)[TB_HEAD + REC_LEN] = 3;
    }

    std::vector<std::string> Boxes() { return events.TakeErrors(); }
};

const std::vector<std::string> BAD_LENGTH = {ErrorText("DebugDump: bad line length", 3737)};

TEST_F(AutoDumpTest, WithLoggingOffASoundUnwrittenBlockIsNotWalkedAgain) {
    store->autodump("delblk end");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(events.log, "");
}

TEST_F(AutoDumpTest, TheDumpKeyAndLoggingOnStillWalkEveryBlock) {
    store->DebugDump("from keypress");
    EXPECT_EQ(Boxes(), BAD_LENGTH);
    events.level = 1;
    store->autodump("Leaving splittr");
    events.level = 0;
    EXPECT_EQ(Boxes(), BAD_LENGTH);
    EXPECT_NE(events.log.find("** Error! len=3, which is less than LN_HDLEN\n"), std::string::npos);
}

// A block found faulty stays unsound: every later automatic dump walks it and reports it again.
TEST_F(AutoDumpTest, AFaultyBlockIsWalkedAgainUntilItIsSound) {
    store->DebugDump("from keypress");
    EXPECT_EQ(Boxes(), BAD_LENGTH);
    store->autodump("delblk end");
    EXPECT_EQ(Boxes(), BAD_LENGTH);
    store->blkaddr(0)[TB_HEAD + REC_LEN] = 59;
    store->autodump("delblk end");
    EXPECT_TRUE(Boxes().empty());
}

// Every write of the store gives the block a new generation, so the next automatic dump walks it.
TEST_F(AutoDumpTest, ABlockWrittenSinceIsWalkedAgain) {
    const std::uint32_t before = store->blockGen[1];
    Store(21, "written");
    EXPECT_NE(store->blockGen[1], before);
    store->blkaddr(1)[TB_HEAD + REC_LEN] = 2;
    store->autodump("delblk end");
    EXPECT_EQ(Boxes(), BAD_LENGTH);
}

// An index whose block count disagrees with its slots is walked whole by the automatic dump too,
// with logging off: it still finds an index that runs to the end of the area without its terminator.
TEST_F(AutoDumpTest, AnIndexThatDisagreesWithItsCountIsWalked) {
    store->blkaddr(0)[TB_HEAD + REC_LEN] = 59;
    for (IndexEntry* slot = store->termIndex + 2; slot < store->indexAreaEnd; ++slot) *slot = store->termIndex[1];
    store->autodump("delblk end");
    EXPECT_EQ(Boxes(), std::vector<std::string>{ErrorText("DebugDump: too many blocks", 3715)});
    EXPECT_EQ(events.log, "");
}

}  // namespace
