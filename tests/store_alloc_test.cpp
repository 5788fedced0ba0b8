// The store allocates nothing once its pool exists, and copes with a pool that cannot be allocated.
//
// This file replaces the global allocation functions of the test program: they count allocations
// while counting is switched on, and fail the next nothrow array allocations when asked to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "shell/DebugLog.h"
#include "tests/store_fixture.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
std::atomic<int> failNothrowArrays{0};

void* allocate(std::size_t n) {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}

// Kept out of line, so that the compiler does not pair the inlined operators with malloc and free.
[[gnu::noinline]] void release(void* p) { std::free(p); }

}  // namespace

void* operator new(std::size_t n) {
    void* p = allocate(n);
    if (!p) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    if (failNothrowArrays > 0) {
        --failNothrowArrays;
        return nullptr;
    }
    return allocate(n);
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace {

using namespace storetest;

// Terminal traffic over a small pool: new lines, the newest line replaced, lookups, walks, deletes.
void Traffic(std::vector<LineBuffer>& lines, int count) {
    IndexEntry* cursor = nullptr;
    std::uint8_t* record = nullptr;
    char row[SCR_COLS];
    for (int i = 0; i < count; ++i) {
        LineBuffer& line = lines[static_cast<std::size_t>(i) % lines.size()];
        sumln(theApp.hostLine.number, LN_INCREMENT, theApp.hostLine.number);
        cpyln(theApp.hostLine.number, line.number);
        theApp.clb2int(lines[0]);
        cpyln(line.number, theApp.packedLine);
        theApp.addln(theApp.packedLine, MODE_TERM);
        theApp.clb2int(line);
        theApp.addln(theApp.packedLine, MODE_TERM);
        theApp.findtsc(cursor, record);
        int2clb(record, row, SCR_COLS, i % 7);
        theApp.nextln(cursor, record);
        theApp.prevln(cursor, record);
        theApp.findge(theApp.termIndex->first, MODE_TERM, cursor, record);
        if (i % 9 == 0) theApp.delln(theApp.termIndex->first, MODE_TERM);
    }
    theApp.DebugDump("from keypress");
}

TEST_F(StoreTest, StoreOperationsDoNotAllocate) {
    InitStore(6);
    std::vector<LineBuffer> lines;
    for (int len = LN_HDLEN; len <= LN_MAXREC; len += 7) lines.push_back(MakeLine(0, TextOfRecord(len)));
    lines[0] = MakeLine(0, "");
    allocations = 0;
    counting = true;
    Traffic(lines, 3000);
    counting = false;
    EXPECT_EQ(allocations, 0);
    debugLog.level = 1;
    counting = true;
    Traffic(lines, 200);
    counting = false;
    debugLog.level = 0;
    EXPECT_EQ(allocations, 0) << "with logging on";
    EXPECT_EQ(theApp.termBlockCount, 6);
    EXPECT_EQ(CheckStore(theApp), "");
    EXPECT_TRUE(fake::Rec().boxes.empty());
}

TEST_F(StoreTest, AFailedPoolAllocationFallsBackToTheSmallestPool) {
    failNothrowArrays = 1;
    InitStore(250);
    failNothrowArrays = 0;
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    EXPECT_EQ(fake::Rec().boxes[0].text.rfind("pelorin detected an error:\r\n\r\ninitpool: ", 0), 0u);
    EXPECT_EQ(theApp.nTextblocks, 5);
    EXPECT_EQ(theApp.maxTermBlocks, 4);
    StoreLines(1, 6 * 17);
    EXPECT_EQ(TermBlocks(), "1 2 3 4 0");
    EXPECT_EQ(CheckStore(theApp), "");
}

TEST_F(StoreTest, WithoutAnyPoolTheStoreStoresNothing) {
    failNothrowArrays = 2;
    InitStore(250);
    failNothrowArrays = 0;
    EXPECT_EQ(theApp.nTextblocks, 0);
    EXPECT_EQ(theApp.textblocks, nullptr);
    fake::Rec().boxes.clear();
    Store(1, "line");
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    EXPECT_EQ(fake::Rec().boxes[0].text, ErrorText("freeblk: found bad textblock number", 873));
    EXPECT_EQ(theApp.termLineCount, 0);
    EXPECT_EQ(Find(1), 0);
    EXPECT_EQ(theApp.findge(Num(1).data(), MODE_TERM, cursor, record), 0);
    theApp.DebugDump("from keypress");
    EXPECT_EQ(CheckStore(theApp), "");
}

}  // namespace
