// The store allocates nothing once its pool exists, and copes with a pool that cannot be allocated.
//
// This file replaces the global allocation functions of the test program: they count allocations
// while counting is switched on, and fail the next nothrow array allocations when asked to.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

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

constexpr std::size_t LOG_ROOM = 1 << 24;  // more than the log lines of the traffic with logging on

// Terminal traffic over a small pool: new lines, the newest line replaced, lookups, walks, deletes.
void Traffic(TextStore& store, std::vector<LineBuffer>& lines, int count) {
    LineNumber host = {};
    IndexEntry* cursor = nullptr;
    std::uint8_t* record = nullptr;
    char row[SCR_COLS];
    for (int i = 0; i < count; ++i) {
        LineBuffer& line = lines[static_cast<std::size_t>(i) % lines.size()];
        sumln(host, LN_INCREMENT, host);
        cpyln(host, line.number);
        store.clb2int(lines[0]);
        cpyln(line.number, store.packedLine);
        store.addln(store.packedLine, MODE_TERM);
        store.clb2int(line);
        store.addln(store.packedLine, MODE_TERM);
        store.findtsc(host, MODE_TERM, cursor, record);
        int2clb(record, row, SCR_COLS, i % 7);
        store.nextln(cursor, record);
        store.prevln(cursor, record);
        store.findge(store.termIndex->first, MODE_TERM, cursor, record);
        if (i % 9 == 0) store.delln(store.termIndex->first, MODE_TERM);
    }
    store.DebugDump("from keypress");
}

TEST_F(StoreTest, StoreOperationsDoNotAllocate) {
    InitStore(6);
    std::vector<LineBuffer> lines;
    for (int len = LN_HDLEN; len <= LN_MAXREC; len += 7) lines.push_back(MakeLine(0, TextOfRecord(len)));
    lines[0] = MakeLine(0, "");
    allocations = 0;
    counting = true;
    Traffic(*store, lines, 3000);
    counting = false;
    EXPECT_EQ(allocations, 0);
    events.level = 1;
    events.log.reserve(LOG_ROOM);  // the recording's own room, taken before the count
    counting = true;
    Traffic(*store, lines, 200);
    counting = false;
    events.level = 0;
    EXPECT_EQ(allocations, 0) << "with logging on";
    EXPECT_LE(events.log.size(), LOG_ROOM);
    EXPECT_EQ(store->termBlockCount, 6);
    EXPECT_EQ(CheckStore(*store), "");
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(StoreTest, AFailedPoolAllocationFallsBackToTheSmallestPool) {
    failNothrowArrays = 1;
    InitStore(250);
    failNothrowArrays = 0;
    EXPECT_EQ(events.TakeErrors(), std::vector<std::string>{ErrorText("initpool: cannot allocate the textblocks", 28)});
    EXPECT_EQ(store->nTextblocks, 5);
    EXPECT_EQ(store->maxTermBlocks, 4);
    StoreLines(1, 6 * 17);
    EXPECT_EQ(TermBlocks(), "1 2 3 4 0");
    EXPECT_EQ(CheckStore(*store), "");
}

TEST_F(StoreTest, WithoutAnyPoolTheStoreStoresNothing) {
    failNothrowArrays = 2;
    InitStore(250);
    failNothrowArrays = 0;
    EXPECT_EQ(store->nTextblocks, 0);
    EXPECT_EQ(store->textblocks, nullptr);
    events.TakeErrors();
    Store(1, "line");
    EXPECT_EQ(events.TakeErrors(), std::vector<std::string>{ErrorText("freeblk: found bad textblock number", 873)});
    EXPECT_EQ(store->termLineCount, 0);
    EXPECT_EQ(Find(1), 0);
    EXPECT_EQ(store->findge(Num(1).data(), MODE_TERM, cursor, record), 0);
    store->DebugDump("from keypress");
    EXPECT_EQ(CheckStore(*store), "");
}

}  // namespace
