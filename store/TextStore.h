// The text store: the textblock pool and its block owners, the two indexes, the line counts, the line
// operations, the write generations the composition and the dump rely on, and the debug dump.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>

#include "store/LineRecord.h"
#include "store/ScreenSize.h"
#include "store/StoreEvents.h"
#include "store/Textblock.h"

// On a cache line, wherever it is made: the walks over its tables then cost the same in the program,
// the tests and the benchmarks.
class alignas(64) TextStore {
public:
    explicit TextStore(StoreEvents& events);
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    // The counts of blocks and lines and the flag of few lines back to none, as at start-up.
    void ResetCounts();

    // Records
    void clb2int(const LineBuffer& line);  // packs the line into packedLine
    // Textblocks and indexes
    void initpool(int blocks);  // pool, owners and maxTermBlocks; the smallest pool when that many cannot be had
    void initidx();             // the empty indexes
    std::uint8_t* blkaddr(int block);
    IndexEntry* idxstart(int mode);
    int nextidx(IndexEntry*& cursor);
    int previdx(IndexEntry*& cursor);
    int findidx(const std::uint8_t* number, int mode, IndexEntry*& cursor);
    int freeblk(int mode, int& block);
    IndexEntry* addblk(const std::uint8_t* record, int mode);
    void delblk(int block);
    void countln(int mode, int delta);  // lines stored in the mode's index went up or down
    void markblk(int block, int from);  // the block's records were written from that offset on
    void listblk(int block);            // among the blocks the automatic dump walks again (0 to 249)
    // Line operations
    int findln(const std::uint8_t* number, int mode, IndexEntry*& cursor, std::uint8_t*& record);
    void addln(const std::uint8_t* record, int mode);
    int delln(const std::uint8_t* number, int mode);
    void splittr(int mode);
    int nextln(IndexEntry*& cursor, std::uint8_t*& record);
    int prevln(IndexEntry*& cursor, std::uint8_t*& record);
    int findge(const std::uint8_t* number, int mode, IndexEntry*& cursor, std::uint8_t*& record);
    // The line a screen ending on the given line starts with: 23 lines back, or the oldest.
    void findtsc(const std::uint8_t* number, int mode, IndexEntry*& cursor, std::uint8_t*& record);
    // Places among the mode's lines, the oldest at 0: the place of the line found for number, and the
    // line at a place (the last line for a place past it; 0 when the mode has no line).
    int lineplace(const std::uint8_t* number, int mode);
    int lineat(int place, int mode, IndexEntry*& cursor, std::uint8_t*& record);
    // The debug dump
    void DebugDump(const char* message);
    void autodump(const char* message);  // the dump after a recycle or split

    // What goes to the program around the store.
    bool Logging() const { return events.Logging(); }
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void InternalError(const char* message, const char* sourceFile, int line) {
        events.InternalError(message, sourceFile, line);
    }

    std::uint8_t* textblocks = nullptr;
    std::int32_t nTextblocks = 0;
    std::int32_t blockOwner[TB_MAXBLOCKS] = {};
    IndexEntry* termIndex = nullptr;
    IndexEntry indexArea[IDX_SLOTS] = {};
    IndexEntry* indexAreaEnd = nullptr;
    std::int32_t editBlockCount = 0;
    std::int32_t termBlockCount = 0;
    std::int32_t maxTermBlocks = 0;
    std::int32_t termLineCount = 0;
    std::int32_t editLineCount = 0;
    std::uint8_t fg_fewlines = 0;  // fewer terminal lines than screen rows, as the last recount found
    std::uint8_t packedLine[LN_HDLEN + LN_COLS] = {};
    const std::uint8_t* pendingRecord = nullptr;  // the record addln is storing, for splittr
    std::int32_t tscRowsLeft = 0;
    std::uint32_t lineEdits = 0;                // lines added to or taken from the store so far
    std::uint32_t writeGen = 0;                 // the last write generation given out
    std::uint32_t blockGen[TB_MAXBLOCKS] = {};  // write generation of each block, from 1
    std::uint32_t soundGen[TB_MAXBLOCKS] = {};  // the generation at which a dump last walked it sound; 0 never
    // The blocks written since the automatic dump last found them sound or outside the index, in the
    // order of their first write.
    std::uint8_t written[TB_MAXBLOCKS] = {};
    bool isWritten[TB_MAXBLOCKS] = {};
    std::int32_t nWritten = 0;
    // The last record of each block (its offset, 0 for none) as a walk of the store's own found it,
    // whole and without a bad length, kept by the store's own writes since; valid while tailGen is the
    // block's generation.
    std::int32_t tailAt[TB_MAXBLOCKS] = {};
    std::uint32_t tailGen[TB_MAXBLOCKS] = {};
    LinePos topPos = {};    // where the screen's top line was last stepped to, while topKnown
    bool topKnown = false;  // no write at or before topPos, and no index change, since
    std::int32_t writtenFrom[TB_MAXBLOCKS] = {};  // lowest offset written since the last composition showed it

private:
    StoreEvents& events;
    std::unique_ptr<std::uint8_t[]> pool;  // the textblocks; replaced, not added to, when laid out again
};
