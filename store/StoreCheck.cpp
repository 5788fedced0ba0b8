// The store's invariant checker: the indexes, the blocks, their records, the owners and the counts.
//
// It trusts nothing it reads: every slot, block number and record is range-checked before use, so a
// corrupted store gives a description instead of a fault.
#include "store/StoreCheck.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "store/TextStore.h"

namespace {

std::string describe(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string describe(const char* format, ...) {
    char text[200];
    std::va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

bool ismark(const IndexEntry& slot) { return slot.first[0] == LN_MARKER; }

// What the walk over one index carries along.
struct Walk {
    const TextStore& store;
    const char* name;          // "edit" or "terminal"
    bool seen[TB_MAXBLOCKS];   // blocks named by any index so far
    const std::uint8_t* last;  // the number of the last record met, across blocks
    int lines;
};

// The records of one block, from its used length to its end marker.
std::string checkblock(Walk& w, const IndexEntry& entry) {
    const std::uint8_t* block = w.store.textblocks + entry.block * TB_SIZE;
    int used = tblen(block);
    if (used < TB_EMPTY || used > TB_SIZE) return describe("block %d: used length %d", entry.block, used);
    int end = used - 1;
    int count = 0;
    int p = TB_HEAD;
    while (p < end) {
        const std::uint8_t* r = block + p;
        if (r[0] == LN_MARKER) return describe("block %d: end marker at %d, used length %d", entry.block, p, used);
        if (end - p < LN_HDLEN) return describe("block %d: record at %d runs past the used part", entry.block, p);
        int len = r[REC_LEN];
        if (len < LN_HDLEN || len > end - p)
            return describe("block %d: record at %d has length %d", entry.block, p, len);
        if (r[REC_ZERO] != 0) return describe("block %d: record at %d has no zero byte 8", entry.block, p);
        if (std::memchr(r + LN_HDLEN, 0, static_cast<std::size_t>(len - LN_HDLEN)))
            return describe("block %d: record at %d has a zero data byte", entry.block, p);
        if (count == 0 && cmpln(r, entry.first) != 0)
            return describe("block %d: first record differs from the entry's first number", entry.block);
        if (w.last && cmpln(w.last, r) >= 0)
            return describe("block %d: record at %d is not above the line before it", entry.block, p);
        w.last = r;
        ++count;
        p += len;
    }
    if (block[end] != LN_MARKER) return describe("block %d: no end marker at %d", entry.block, end);
    if (count == 0) return describe("block %d: in the %s index without records", entry.block, w.name);
    if (count != entry.count)
        return describe("block %d: entry counts %d lines, block holds %d", entry.block, entry.count, count);
    w.lines += count;
    return {};
}

// Walks the index from a slot to its terminator; slot becomes the terminator's slot.
std::string checkindex(Walk& w, int& slot, int& entries) {
    entries = 0;
    for (; slot < IDX_SLOTS && !ismark(w.store.indexArea[slot]); ++slot) {
        const IndexEntry& entry = w.store.indexArea[slot];
        if (entry.block >= w.store.nTextblocks)
            return describe("%s index slot %d: block %d outside the pool", w.name, slot, entry.block);
        if (w.seen[entry.block]) return describe("%s index slot %d: block %d twice", w.name, slot, entry.block);
        w.seen[entry.block] = true;
        std::string fault = checkblock(w, entry);
        if (!fault.empty()) return fault;
        ++entries;
    }
    if (slot == IDX_SLOTS) return describe("%s index has no terminator", w.name);
    return {};
}

std::string checkowners(const TextStore& store, const bool* edit, const bool* term) {
    for (int b = 0; b < TB_MAXBLOCKS; ++b) {
        int owner = store.blockOwner[b];
        bool ok = edit[b] ? owner == MODE_EDIT : term[b] ? owner != 0 && owner != MODE_EDIT : owner == 0;
        if (!ok) return describe("block %d: owner %d does not match the indexes", b, owner);
    }
    return {};
}

std::string checklayout(const TextStore& store) {
    if (store.nTextblocks < 0 || store.nTextblocks > TB_MAXBLOCKS) return describe("nTextblocks %d", store.nTextblocks);
    if (store.nTextblocks > 0 && !store.textblocks) return "no pool";
    if (store.indexAreaEnd != store.indexArea + IDX_SLOTS) return "indexAreaEnd is not the end of the index area";
    if (!ismark(store.indexArea[0])) return "slot 0 is not a marker";
    return {};
}

}  // namespace

std::string CheckStore(const TextStore& store) {
    std::string fault = checklayout(store);
    if (!fault.empty()) return fault;
    Walk edit{store, "edit", {}, nullptr, 0};
    int slot = 1;
    int editEntries = 0;
    fault = checkindex(edit, slot, editEntries);
    if (!fault.empty()) return fault;
    if (store.termIndex != store.indexArea + slot + 1) return "termIndex is not the slot after the edit terminator";
    Walk term{store, "terminal", {}, nullptr, 0};
    std::memcpy(term.seen, edit.seen, sizeof term.seen);
    int termEntries = 0;
    slot += 1;
    fault = checkindex(term, slot, termEntries);
    if (!fault.empty()) return fault;
    for (int b = 0; b < TB_MAXBLOCKS; ++b) term.seen[b] = term.seen[b] && !edit.seen[b];
    fault = checkowners(store, edit.seen, term.seen);
    if (!fault.empty()) return fault;
    if (editEntries != store.editBlockCount) return describe("editBlockCount %d, entries %d", store.editBlockCount, editEntries);
    if (termEntries != store.termBlockCount) return describe("termBlockCount %d, entries %d", store.termBlockCount, termEntries);
    if (edit.lines != store.editLineCount) return describe("editLineCount %d, records %d", store.editLineCount, edit.lines);
    if (term.lines != store.termLineCount) return describe("termLineCount %d, records %d", store.termLineCount, term.lines);
    // The flag is set by the first recount; a store that never held a block has not had one.
    bool counted = store.termBlockCount > 0 || store.fg_fewlines != 0;
    if (counted && store.fg_fewlines != (store.termLineCount < SCR_ROWS ? 1 : 0))
        return describe("fg_fewlines %d with %d terminal lines", store.fg_fewlines, store.termLineCount);
    return {};
}
