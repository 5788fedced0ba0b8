// The textblock pool, the block owner table and the two indexes: taking blocks into use and back.
#include <new>

#include "store/BlockWalk.h"
#include "store/TextStore.h"

namespace {

constexpr int TB_MINBLOCKS = 5;  // the smallest pool, tried when the configured one cannot be had
constexpr int INITPOOL_LINE = 28;  // the line the internal error of a pool that cannot be had names

bool allocpool(std::unique_ptr<std::uint8_t[]>& pool, int blocks) {
    pool.reset();
    pool.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(blocks) * TB_SIZE]);
    if (pool) fillmem(pool.get(), static_cast<std::size_t>(blocks) * TB_SIZE, 0);
    return pool != nullptr;
}

}  // namespace

TextStore::TextStore(StoreEvents& storeEvents) : events(storeEvents) {}

void TextStore::ResetCounts() {
    fg_fewlines = 0;
    editBlockCount = 0;
    termBlockCount = 0;
    maxTermBlocks = 0;
    termLineCount = 0;
    editLineCount = 0;
}

void TextStore::Log(const char* format, ...) {
    if (!events.Logging()) return;
    std::va_list args;
    va_start(args, format);
    events.Log(format, args);
    va_end(args);
}

void TextStore::initpool(int blocks) {
    nTextblocks = blocks;
    if (!allocpool(pool, nTextblocks)) {
        InternalError("initpool: cannot allocate the textblocks", SRC_FILE, INITPOOL_LINE);
        nTextblocks = allocpool(pool, TB_MINBLOCKS) ? TB_MINBLOCKS : 0;
    }
    textblocks = pool.get();
    fillmem(blockOwner, sizeof blockOwner, 0);
    for (int b = 0; b < TB_MAXBLOCKS; ++b) markblk(b, 0);
    fillmem(soundGen, sizeof soundGen, 0);
    topKnown = false;
    maxTermBlocks = nTextblocks - 1;
}

void TextStore::initidx() {
    indexArea[0].first[0] = LN_MARKER;
    indexArea[1].first[0] = LN_MARKER;
    indexArea[2].first[0] = LN_MARKER;
    indexAreaEnd = indexArea + IDX_SLOTS;
    termIndex = &indexArea[2];
    editLineCount = 0;
    termLineCount = 0;
    ++lineEdits;  // every line gone at once
    topKnown = false;
}

std::uint8_t* TextStore::blkaddr(int block) { return textblocks + block * TB_SIZE; }

IndexEntry* TextStore::idxstart(int mode) { return mode == MODE_EDIT ? &indexArea[1] : termIndex; }

int TextStore::nextidx(IndexEntry*& cursor) {
    ++cursor;
    return ismarker(cursor) ? 0 : 1;
}

int TextStore::previdx(IndexEntry*& cursor) {
    --cursor;
    return ismarker(cursor) ? 0 : 1;
}

// Before the indexes are laid out there is no index to search: no cursor, result 0.
namespace {

// The first marker slot from the index start on: the index's terminator. The mode's block count
// places it without a walk over the index when the slots agree with the count; otherwise the walk
// finds it. Every line lookup starts here.
IndexEntry* terminator(TextStore& store, int mode) {
    IndexEntry* start = store.idxstart(mode);
    const int count = mode == MODE_EDIT ? store.editBlockCount : store.termBlockCount;
    if (count >= 0 && count < store.indexAreaEnd - start) {
        IndexEntry* t = start + count;
        if (ismarker(t) && (count == 0 || !ismarker(t - 1))) return t;
    }
    IndexEntry* cursor = start;
    store.previdx(cursor);
    while (store.nextidx(cursor)) {
    }
    return cursor;
}

}  // namespace

int TextStore::findidx(const std::uint8_t* number, int mode, IndexEntry*& cursor) {
    cursor = nullptr;
    if (!termIndex) return 0;
    cursor = terminator(*this, mode);
    while (previdx(cursor)) {
        if (cmpln(cursor->first, number) <= 0) return 1;
    }
    return nextidx(cursor);
}

int TextStore::freeblk(int mode, int& block) {
    block = -1;
    for (int b = 0; b < nTextblocks; ++b) {
        if (blockOwner[b] == 0) {
            block = b;
            break;
        }
    }
    if (block < 0) {
        if (mode == MODE_EDIT) {
            InternalError("freeblk: TarnEditor mode not yet implemented", SRC_FILE, 855);
            InternalError("freeblk: free edit mode not implemented", SRC_FILE, 867);
        } else if (termBlockCount >= maxTermBlocks) {
            // Recycle the block of the oldest terminal lines, when there is one.
            if (!ismarker(termIndex)) {
                block = termIndex->block;
                delblk(block);
            }
        } else {
            InternalError("freeblk: free edit mode not implemented", SRC_FILE, 867);
        }
    }
    if (block < 0 || block >= nTextblocks) InternalError("freeblk: found bad textblock number", SRC_FILE, 873);
    return 1;
}

IndexEntry* TextStore::addblk(const std::uint8_t* record, int mode) {
    int block = -1;
    if (!freeblk(mode, block)) InternalError("addblk: freeblk could not free a block", SRC_FILE, 1441);
    Log("addblk: freeblk found block %d", block);
    // Without a valid block nothing is taken into use.
    if (block < 0 || block >= nTextblocks) return nullptr;
    IndexEntry* cursor = nullptr;
    findidx(record, mode, cursor);
    if (cmpln(cursor->first, record) < 0) nextidx(cursor);
    shiftmem(reinterpret_cast<std::uint8_t*>(cursor), reinterpret_cast<std::uint8_t*>(indexAreaEnd - 1),
             sizeof(IndexEntry));
    fillmem(cursor, sizeof(IndexEntry), 0);
    cpyln(record, cursor->first);
    cursor->block = static_cast<std::uint8_t>(block);
    std::uint8_t* b = blkaddr(block);
    settblen(b, TB_EMPTY);
    b[TB_HEAD] = LN_MARKER;
    markblk(block, 0);
    tailAt[block] = 0;  // laid out empty: no last record
    tailGen[block] = blockGen[block];
    topKnown = false;   // the index slots moved
    blockOwner[block] = mode;
    if (mode == MODE_EDIT) {
        ++editBlockCount;
        ++termIndex;
    } else {
        ++termBlockCount;
    }
    return cursor;
}

void TextStore::delblk(int block) {
    Log("delblk called for block %d", block);
    // 255 stands for no block; no other number outside the pool names one either.
    if (block >= 0 && block < nTextblocks) {
        ++lineEdits;
        topKnown = false;
        int owner = blockOwner[block];
        blockOwner[block] = 0;
        IndexEntry* cursor = idxstart(owner);
        while (!ismarker(cursor) && cursor->block != block) ++cursor;
        int lines = 0;
        if (!ismarker(cursor)) {
            lines = cursor->count;
            shiftmem(reinterpret_cast<std::uint8_t*>(cursor + 1), reinterpret_cast<std::uint8_t*>(indexAreaEnd),
                     -static_cast<std::ptrdiff_t>(sizeof(IndexEntry)));
            if (owner == MODE_EDIT) {
                --editBlockCount;
                --termIndex;
            } else {
                --termBlockCount;
            }
        }
        countln(owner, -lines);
    }
    autodump("delblk end");
}

// Generations are given out in order for all blocks together, so that one is never seen again for
// other bytes, also after the pool is laid out anew. The records before from are as they were.
void TextStore::markblk(int block, int from) {
    if (block < 0 || block >= TB_MAXBLOCKS) return;
    blockGen[block] = ++writeGen;
    listblk(block);
    if (from < writtenFrom[block]) writtenFrom[block] = from;
    if (topKnown && topPos.idx->block == block && from <= topPos.rec - blkaddr(block)) topKnown = false;
}

void TextStore::listblk(int block) {
    if (isWritten[block]) return;
    isWritten[block] = true;
    written[nWritten++] = static_cast<std::uint8_t>(block);
}

// The counts follow every store, delete and recycle, instead of summing the index each time: they
// are the sums of the line counts of the two indexes.
void TextStore::countln(int mode, int delta) {
    if (mode == MODE_EDIT) {
        editLineCount += delta;
    } else {
        termLineCount += delta;
    }
    fg_fewlines = termLineCount < SCR_ROWS ? 1 : 0;
}
