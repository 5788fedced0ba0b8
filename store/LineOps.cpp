// Line operations: find, store, delete and step through the numbered lines of the store.
#include "store/TextStore.h"
#include "store/BlockWalk.h"

namespace {

// The block's last record after a record was written at offset at (found: in place of one), change
// bytes longer than before: kept when it was known and the record is one a walk passes.
void keeptail(TextStore& store, int b, const std::uint8_t* record, int at, int found, int change, std::uint32_t gen) {
    if (b >= TB_MAXBLOCKS || store.tailGen[b] != gen || gen == 0) return;
    const std::uint8_t* block = store.blkaddr(b);
    const int tail = store.tailAt[b];
    if (record[0] == LN_MARKER || record[REC_LEN] < LN_HDLEN) return;
    if (at > tail) {
        store.tailAt[b] = at;  // appended after the last record
    } else if (at < tail || !found) {
        store.tailAt[b] = tail + change;
    }
    if (tblen(block) - 1 - store.tailAt[b] < block[store.tailAt[b] + REC_LEN]) return;  // runs past the used part
    store.tailGen[b] = store.blockGen[b];
}

// Stores the record at the position findln gave, replacing the line when found; false when the
// block has no room for it.
bool putln(TextStore& store, const std::uint8_t* record, IndexEntry* cursor, std::uint8_t* pos, int found) {
    std::uint8_t* block = store.blkaddr(cursor->block);
    int used = tblen(block);
    int oldlen = found ? pos[REC_LEN] : 0;
    int change = record[REC_LEN] - oldlen;
    if (used + change > TB_SIZE) return false;
    const std::uint32_t gen = cursor->block < TB_MAXBLOCKS ? store.blockGen[cursor->block] : 0;
    if (found) {
        shiftmem(pos + oldlen, block + used, change);
    } else {
        ++cursor->count;
        shiftmem(pos, block + used, change);
    }
    settblen(block, used + change);
    copymem(record, pos, record[REC_LEN]);
    store.markblk(cursor->block, static_cast<int>(pos - block));
    keeptail(store, cursor->block, record, static_cast<int>(pos - block), found, change, gen);
    if (cmpln(record, cursor->first) < 0) cpyln(record, cursor->first);
    return true;
}

// The place after a block's last record, when it is known: a number above that record's (or any
// number in a block without records) goes there, as the walk from the block's start would find.
std::uint8_t* aftertail(TextStore& store, int b, const std::uint8_t* number) {
    if (b >= TB_MAXBLOCKS || store.tailGen[b] != store.blockGen[b] || store.blockGen[b] == 0) return nullptr;
    std::uint8_t* block = store.blkaddr(b);
    if (store.tailAt[b] == 0) return block + TB_HEAD;
    std::uint8_t* last = block + store.tailAt[b];
    return cmpln(last, number) < 0 ? last + last[REC_LEN] : nullptr;
}

}  // namespace

int TextStore::findln(const std::uint8_t* number, int mode, IndexEntry*& cursor, std::uint8_t*& record) {
    cursor = nullptr;
    record = nullptr;
    if (number[0] == LN_MARKER) return 0;
    if (!findidx(number, mode, cursor)) return 0;
    std::uint8_t* block = blkaddr(cursor->block);
    std::uint8_t* end = recend(block);
    record = aftertail(*this, cursor->block, number);
    if (record != nullptr) return 0;
    record = block + TB_HEAD;
    const std::uint8_t* last = nullptr;
    const std::uint64_t wanted = lnvalue(number);
    while (isrec(record, end) && lnvalue(record) < wanted) {
        int len = record[REC_LEN];
        if (len < LN_HDLEN) {
            InternalError("findln: bad line length", SRC_FILE, 1017);
            return 0;
        }
        last = record;
        record += len;
    }
    if (record > end) {
        record = end;  // a record running past the used part
    } else if (!isrec(record, end) && cursor->block < TB_MAXBLOCKS) {
        tailAt[cursor->block] = last ? static_cast<int>(last - block) : 0;  // walked whole: the last record
        tailGen[cursor->block] = blockGen[cursor->block];
    }
    return isrec(record, end) && cmpln(record, number) == 0 ? 1 : 0;
}

// A line that does not fit is moved into a block of its own (terminal mode only) and stored
// again, once. In edit mode, or when no block could be had, the line is not stored.
void TextStore::addln(const std::uint8_t* record, int mode) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        pendingRecord = record;
        int count = 0;
        if (mode == MODE_EDIT) {
            count = editBlockCount;
        } else if (mode == MODE_TERM) {
            count = termBlockCount;
        } else {
            InternalError("addln: bad program mode", SRC_FILE, 1539);
        }
        if (count == 0 && !addblk(record, mode)) return;
        IndexEntry* cursor = nullptr;
        std::uint8_t* pos = nullptr;
        int found = findln(record, mode, cursor, pos);
        if (!pos) return;
        if (putln(*this, record, cursor, pos, found)) {
            countln(mode, found ? 0 : 1);
            if (!found) ++lineEdits;
            return;
        }
        if (mode != MODE_TERM || attempt > 0) return;
        splittr(mode);
    }
}

int TextStore::delln(const std::uint8_t* number, int mode) {
    IndexEntry* cursor = nullptr;
    std::uint8_t* record = nullptr;
    if (!findln(number, mode, cursor, record)) return 0;
    ++lineEdits;
    std::uint8_t* block = blkaddr(cursor->block);
    int used = tblen(block);
    int len = record[REC_LEN];
    shiftmem(record + len, block + used, -len);
    settblen(block, used - len);
    markblk(cursor->block, static_cast<int>(record - block));
    if (isrec(block + TB_HEAD, recend(block))) cpyln(block + TB_HEAD, cursor->first);
    const int gone = cursor->count > 0 ? 1 : 0;  // a count already 0 stays 0
    cursor->count = static_cast<std::uint8_t>(cursor->count - gone);
    countln(mode, -gone);
    if (cursor->count == 0) delblk(cursor->block);
    return 1;
}

void TextStore::splittr(int mode) {
    delln(pendingRecord, mode);
    addblk(pendingRecord, mode);
    autodump("Leaving splittr");
}

int TextStore::nextln(IndexEntry*& cursor, std::uint8_t*& record) {
    if (!cursor || ismarker(cursor)) return 0;
    std::uint8_t* end = recend(blkaddr(cursor->block));
    if (isrec(record, end)) {
        int len = record[REC_LEN];
        record = len >= LN_HDLEN && end - record >= len ? record + len : end;
        if (isrec(record, end)) return 1;
    }
    if (!nextidx(cursor)) return 0;
    std::uint8_t* block = blkaddr(cursor->block);
    record = block + TB_HEAD;
    return isrec(record, recend(block)) ? 1 : 0;
}

// The record before the position: found by stepping back to the zero byte 8 of the preceding record.
// From the terminator that nextln leaves behind, the search starts after the last block.
int TextStore::prevln(IndexEntry*& cursor, std::uint8_t*& record) {
    if (!cursor) return 0;
    IndexEntry* c = cursor;
    std::uint8_t* r = record;
    bool afterblock = ismarker(c);
    if (afterblock && !previdx(c)) return 0;
    std::uint8_t* block = blkaddr(c->block);
    if (!afterblock && r == block + TB_HEAD) {
        if (!previdx(c)) return 0;
        block = blkaddr(c->block);
        afterblock = true;
    }
    if (afterblock) r = recend(block) + 1;
    for (std::uint8_t* p = r - 1; p >= block + TB_HEAD + REC_ZERO; --p) {
        if (*p == 0) {
            cursor = c;
            record = p - REC_ZERO;
            return 1;
        }
    }
    return 0;
}

int TextStore::findge(const std::uint8_t* number, int mode, IndexEntry*& cursor, std::uint8_t*& record) {
    int count = mode == MODE_EDIT ? editBlockCount : termBlockCount;
    if (count <= 0) return 0;
    findln(number, mode, cursor, record);
    if (!record) return 0;
    if (isrec(record, recend(blkaddr(cursor->block)))) return 1;
    IndexEntry* saved = cursor;
    if (nextidx(cursor)) {
        record = blkaddr(cursor->block) + TB_HEAD;
        return 1;
    }
    cursor = saved;
    return prevln(cursor, record);
}

void TextStore::findtsc(const std::uint8_t* number, int mode, IndexEntry*& cursor, std::uint8_t*& record) {
    if (!findln(number, mode, cursor, record)) InternalError("findtsc: current line not found", SRC_FILE, 2063);
    tscRowsLeft = SCR_ROWS - 1;
    while (prevln(cursor, record)) {
        if (--tscRowsLeft == 0) break;
    }
}
