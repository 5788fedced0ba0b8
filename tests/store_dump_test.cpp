// The debug dump: its log text for an empty store, for several blocks, for records with runs and
// without text, and for the faults it reports.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/store_fixture.h"

namespace {

using namespace storetest;

// Checks the text and errors of the store's debug dump. Each test fills or damages the fixture's
// store, then calls Dump, which raises the recorder's level only around DebugDump, so that lines
// logged by earlier stores stay out. Errors take a second path into events.errors, recorded at any
// level. The log is not emptied, so a second call in one test would return both dumps.
std::string Dump(TextStore& store, RecordingStoreEvents& events) {
    events.level = 1;
    store.DebugDump("from keypress");
    events.level = 0;
    return events.log;
}

TEST_F(StoreTest, DumpOfAnEmptyStore) {
    EXPECT_EQ(Dump(*store, events),
              "== Debug dump from keypress\n"
              "Dumping terminal mode textblock index\n"
              "There are 0 term blocks: \n"
              "End of terminal mode textblock index; 0 blocks\n");
}

TEST_F(StoreTest, DumpShowsTheStoredBytesOfEachRecord) {
    Store(1, "HELP");
    Store(2, "HELLO");
    Store(3, "");
    // Offsets are hexadecimal. A record is a 9-byte header plus data: HELP takes 13 bytes, so the
    // next is at 2 + 13 = f; HELLO packs LL into a marked L and a count, shown as dots, and takes
    // 14, so the third is at 1d. With 9 for the blank line and one end byte, that makes 39.
    EXPECT_EQ(Dump(*store, events),
              "== Debug dump from keypress\n"
              "Dumping terminal mode textblock index\n"
              "There are 1 term blocks: 0\n"
              "  Index entry  0: first line      0.000001;  3 lines\n"
              "  Textblock  0 starts at 0; has 39 bytes\n"
              "    Line at 2:      0.000001=HELP\n"
              "    Line at f:      0.000002=HE..O\n"
              "    Line at 1d:      0.000003=\n"
              "End of terminal mode textblock index; 1 blocks\n");
}

// Lines of 149 bytes, six to a block. Blocks are freed and taken again so that the index holds
// blocks 3, 0 and 7 in that order.
TEST_F(StoreTest, DumpListsTheBlocksInIndexOrder) {
    StoreLines(1, 24, 149);  // blocks 0 to 3
    for (std::uint64_t n = 1; n <= 18; ++n) store->delln(Num(n).data(), MODE_TERM);
    StoreLines(25, 42, 149);  // blocks 0, 1, 2, 4, 5, 6, 7
    for (std::uint64_t n = 31; n <= 60; ++n) store->delln(Num(n).data(), MODE_TERM);
    ASSERT_EQ(TermBlocks(), "3 0 7");
    std::istringstream log(Dump(*store, events));
    std::string line, heads;
    int records = 0;
    while (std::getline(log, line)) {
        // A match at position 0 means the line starts this way; records are only counted, three
        // blocks of six.
        if (line.rfind("    Line at ", 0) == 0) {
            ++records;
        } else {
            heads += line + "\n";
        }
    }
    EXPECT_EQ(records, 18);
    EXPECT_EQ(heads,
              "== Debug dump from keypress\n"
              "Dumping terminal mode textblock index\n"
              "There are 3 term blocks: 3 0 7\n"
              "  Index entry  0: first line      0.000019;  6 lines\n"
              "  Textblock  3 starts at c00; has 897 bytes\n"
              "  Index entry  1: first line      0.000025;  6 lines\n"
              "  Textblock  0 starts at 0; has 897 bytes\n"
              "  Index entry  2: first line      0.000061;  6 lines\n"
              "  Textblock  7 starts at 1c00; has 897 bytes\n"
              "End of terminal mode textblock index; 3 blocks\n");
    EXPECT_EQ(CheckStore(*store), "");
}

TEST_F(StoreTest, DumpSkipsTheRestOfABlockAfterABadLength) {
    Store(1, "one");
    Store(2, "two");
    std::uint8_t* block = store->blkaddr(0);
    // With the first record's length below the 9-byte header there is no way on to the next
    // record, so neither line is shown, though the index entry still says 2.
    block[TB_HEAD + REC_LEN] = 3;
    EXPECT_EQ(Dump(*store, events),
              "== Debug dump from keypress\n"
              "Dumping terminal mode textblock index\n"
              "There are 1 term blocks: 0\n"
              "  Index entry  0: first line      0.000001;  2 lines\n"
              "  Textblock  0 starts at 0; has 27 bytes\n"
              "** Error! len=3, which is less than LN_HDLEN\n"
              "End of terminal mode textblock index; 1 blocks\n");
    EXPECT_EQ(events.errors, std::vector<std::string>{ErrorText("DebugDump: bad line length", 3737)});
}

// An index that runs to the end of the index area without its terminator, its last entry naming a
// block outside the pool.
TEST_F(StoreTest, DumpReportsAnIndexWithoutTerminator) {
    Store(1, "one");
    // Overwrites the terminator too, so only the end of the area can stop a walk.
    for (IndexEntry* slot = store->termIndex + 1; slot < store->indexAreaEnd; ++slot) *slot = *store->termIndex;
    store->indexAreaEnd[-1].block = 252;
    EXPECT_NE(CheckStore(*store), "");
    std::string log = Dump(*store, events);
    std::string list = "0";
    for (int i = 1; i < IDX_SLOTS - 3; ++i) list += " 0";
    list += " 252";
    EXPECT_NE(log.find("\nDebugDump: too many: " + list + "\nThere are 251 term blocks: " + list + "\n"),
              std::string::npos);
    // Entry 250 names block 252, so no Textblock line follows its index line.
    EXPECT_NE(log.find("\n  Index entry 250: first line      0.000001;  1 lines\n"
                       "End of terminal mode textblock index; 251 blocks\n"),
              std::string::npos);
    EXPECT_EQ(events.errors, std::vector<std::string>{ErrorText("DebugDump: too many blocks", 3715)});
}

}  // namespace
