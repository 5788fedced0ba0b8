// The places of stored lines: how many lines of a mode come before a line, and the line at a place,
// found through the index's counts of lines per block rather than a walk over every line.
#include "store/BlockWalk.h"
#include "store/TextStore.h"

int TextStore::lineplace(const std::uint8_t* number, int mode) {
    IndexEntry* cursor = nullptr;
    std::uint8_t* record = nullptr;
    findln(number, mode, cursor, record);
    if (cursor == nullptr || record == nullptr || ismarker(cursor)) return 0;
    int place = 0;
    for (IndexEntry* e = idxstart(mode); e != cursor && !ismarker(e); ++e) place += e->count;
    std::uint8_t* block = blkaddr(cursor->block);
    const std::uint8_t* end = recend(block);
    for (const std::uint8_t* r = block + TB_HEAD; r < record && isrec(r, end) && r[REC_LEN] >= LN_HDLEN;
         r += r[REC_LEN])
        ++place;
    return place;
}

int TextStore::lineat(int place, int mode, IndexEntry*& cursor, std::uint8_t*& record) {
    cursor = nullptr;
    record = nullptr;
    if (place < 0) return 0;
    IndexEntry* e = idxstart(mode);
    if (e == nullptr || ismarker(e)) return 0;
    for (; !ismarker(e + 1) && place >= e->count; ++e) place -= e->count;
    cursor = e;
    record = blkaddr(e->block) + TB_HEAD;
    if (!isrec(record, recend(blkaddr(e->block)))) return 0;
    for (; place > 0; --place) {
        IndexEntry* c = cursor;
        std::uint8_t* r = record;
        if (!nextln(c, r)) return 1;  // past the last line: the last line
        cursor = c;
        record = r;
    }
    return 1;
}
