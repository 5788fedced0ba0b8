// The debug dump: the terminal-mode index, its blocks and their records, written to the debug log.
//
// Addresses are printed as offsets into the textblock pool, so that they read the same on every
// build and every run.
#include <cstdio>

#include "store/TextStore.h"
#include "store/BlockWalk.h"

namespace {

constexpr int BLOCK_LIST = 1024;  // room for every block number an index area can hold
constexpr int NUMBER_TEXT = 24;
constexpr int RECORD_TEXT = 256;

// The stored data bytes of a record, printable characters as they are and others as a point.
void printable(const std::uint8_t* data, int n, char* text) {
    for (int i = 0; i < n; ++i) text[i] = data[i] >= 0x20 && data[i] <= 0x7E ? static_cast<char>(data[i]) : '.';
    text[n] = 0;
}

// An entry of the terminal index: a slot inside the area that is not a marker. Before the indexes
// are laid out there is none.
bool isentry(const TextStore& store, const IndexEntry* slot) {
    return slot && slot < store.indexAreaEnd && !ismarker(slot);
}

// One line per record of the block; a record shorter than a header ends the block's walk. The
// lines are only formatted while logging is on; the check runs in any case. A walk without fault
// notes the block's write generation: the block is sound until it is written again.
void dumpblock(TextStore& store, int b, char* number) {
    std::uint8_t* block = store.blkaddr(b);
    std::uint8_t* end = recend(block);
    char text[RECORD_TEXT];
    const bool log = store.Logging();
    store.soundGen[b] = 0;
    for (std::uint8_t* r = block + TB_HEAD; isrec(r, end);) {
        int len = r[REC_LEN];
        if (len < LN_HDLEN) {
            store.Log("** Error! len=%d, which is less than LN_HDLEN", len);
            store.InternalError("DebugDump: bad line length", SRC_FILE, 3737);
            store.listblk(b);
            return;
        }
        if (log) {
            int n = end - r < len ? static_cast<int>(end - r) - LN_HDLEN : len - LN_HDLEN;
            fmtln(r, number);
            printable(r + LN_HDLEN, n, text);
            store.Log("    Line at %x: %s=%s", static_cast<unsigned>(r - store.textblocks), number, text);
        }
        r += len;
    }
    store.soundGen[b] = store.blockGen[b];
}

// Appends a block number to the block list, after a blank unless the list is empty.
void addtolist(char* list, int& listlen, int block) {
    int room = BLOCK_LIST - listlen;
    int n = std::snprintf(list + listlen, static_cast<std::size_t>(room), listlen ? " %d" : "%d", block);
    listlen += n < room ? n : room - 1;
}

// Whether the block is one of the terminal index's entries, looked for from the index's end, where
// the blocks written last stand.
bool inindex(const TextStore& store, const IndexEntry* terminator, int b) {
    for (const IndexEntry* e = terminator; e-- != store.termIndex;)
        if (e->block == b) return true;
    return false;
}

// The automatic dump with nothing logged, when the terminal index ends where its block count says:
// the area holds its terminator, so the index is not too long, and only the blocks written since
// they were last found sound need a walk; they are the ones markblk listed, the walk of each as the
// whole dump would make it. False, with nothing done, when the count disagrees with the slots.
bool dumpwritten(TextStore& store) {
    const int count = store.termBlockCount;
    if (!store.termIndex || count < 0 || count >= store.indexAreaEnd - store.termIndex) return false;
    const IndexEntry* terminator = store.termIndex + count;
    if (!ismarker(terminator) || (count > 0 && ismarker(terminator - 1))) return false;
    char number[NUMBER_TEXT];
    int kept = 0;
    const int listed = store.nWritten;  // an error box may let more be written meanwhile: they stay listed
    for (int k = 0; k < listed; ++k) {
        const int b = store.written[k];
        if (store.soundGen[b] != store.blockGen[b] && inindex(store, terminator, b)) {
            if (b < store.nTextblocks) dumpblock(store, b, number);
            if (store.soundGen[b] != store.blockGen[b]) {
                store.written[kept++] = static_cast<std::uint8_t>(b);
                continue;
            }
        }
        store.isWritten[b] = false;
    }
    for (int k = listed; k < store.nWritten; ++k) store.written[kept++] = store.written[k];
    store.nWritten = kept;
    return true;
}

// The whole terminal index and its blocks. With skipSound, a block walked sound and not written since
// is not walked again; only the automatic dump asks for that, and only while nothing is logged.
void dumpidx(TextStore& store, const char* message, bool skipSound) {
    store.Log("== Debug dump %s", message);
    store.Log("Dumping terminal mode textblock index");
    char list[BLOCK_LIST] = {};
    int listlen = 0;
    int entries = 0;
    IndexEntry* cursor = store.termIndex;
    const bool listing = store.Logging();
    for (; isentry(store, cursor); ++cursor) {
        ++entries;
        if (listing) addtolist(list, listlen, cursor->block);
    }
    // The area ends before the index does: its terminator is missing.
    if (cursor && cursor == store.indexAreaEnd) {
        store.Log("DebugDump: too many: %s", list);
        store.InternalError("DebugDump: too many blocks", SRC_FILE, 3715);
    }
    store.Log("There are %d term blocks: %s", entries, list);
    // The dump runs at every recycle of a block: without logging only the walk and its checks run.
    const bool log = store.Logging();
    entries = 0;
    char number[NUMBER_TEXT];
    if (skipSound) {
        // Nothing is logged then: only the blocks written since they were last found sound are walked.
        for (cursor = store.termIndex; isentry(store, cursor); ++cursor, ++entries) {
            const int b = cursor->block;
            if (b < store.nTextblocks && store.soundGen[b] != store.blockGen[b]) dumpblock(store, b, number);
        }
        store.Log("End of terminal mode textblock index; %d blocks", entries);
        return;
    }
    for (cursor = store.termIndex; isentry(store, cursor); ++cursor, ++entries) {
        const int b = cursor->block;
        if (log) {
            fillmem(number, sizeof number, 0);
            fmtln(cursor->first, number);
            store.Log("  Index entry %2d: first line %s; %2d lines", entries, number, cursor->count);
        }
        if (b >= store.nTextblocks) continue;
        if (log) {
            store.Log("  Textblock %2d starts at %x; has %d bytes", b, static_cast<unsigned>(b * TB_SIZE),
                      tblen(store.blkaddr(b)));
        }
        dumpblock(store, b, number);
    }
    store.Log("End of terminal mode textblock index; %d blocks", entries);
}

}  // namespace

void TextStore::DebugDump(const char* message) { dumpidx(*this, message, false); }

// After every recycle of a block and every split: with logging off only the blocks written since the
// last walk are checked again; the others were found sound and are unchanged. The index itself is
// walked only when its block count disagrees with its slots.
void TextStore::autodump(const char* message) {
    if (Logging() || !dumpwritten(*this)) dumpidx(*this, message, !Logging());
}
