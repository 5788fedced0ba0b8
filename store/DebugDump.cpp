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
bool isentry(const TextStore& app, const IndexEntry* slot) {
    return slot && slot < app.indexAreaEnd && !ismarker(slot);
}

// One line per record of the block; a record shorter than a header ends the block's walk. The
// lines are only formatted while logging is on; the check runs in any case. A walk without fault
// notes the block's write generation: the block is sound until it is written again.
void dumpblock(TextStore& app, int b, char* number) {
    std::uint8_t* block = app.blkaddr(b);
    std::uint8_t* end = recend(block);
    char text[RECORD_TEXT];
    const bool log = app.Logging();
    app.soundGen[b] = 0;
    for (std::uint8_t* r = block + TB_HEAD; isrec(r, end);) {
        int len = r[REC_LEN];
        if (len < LN_HDLEN) {
            app.Log("** Error! len=%d, which is less than LN_HDLEN", len);
            app.InternalError("DebugDump: bad line length", SRC_FILE, 3737);
            app.listblk(b);
            return;
        }
        if (log) {
            int n = end - r < len ? static_cast<int>(end - r) - LN_HDLEN : len - LN_HDLEN;
            fmtln(r, number);
            printable(r + LN_HDLEN, n, text);
            app.Log("    Line at %x: %s=%s", static_cast<unsigned>(r - app.textblocks), number, text);
        }
        r += len;
    }
    app.soundGen[b] = app.blockGen[b];
}

// Appends a block number to the block list, after a blank unless the list is empty.
void addtolist(char* list, int& listlen, int block) {
    int room = BLOCK_LIST - listlen;
    int n = std::snprintf(list + listlen, static_cast<std::size_t>(room), listlen ? " %d" : "%d", block);
    listlen += n < room ? n : room - 1;
}

// Whether the block is one of the terminal index's entries, looked for from the index's end, where
// the blocks written last stand.
bool inindex(const TextStore& app, const IndexEntry* terminator, int b) {
    for (const IndexEntry* e = terminator; e-- != app.termIndex;)
        if (e->block == b) return true;
    return false;
}

// The automatic dump with nothing logged, when the terminal index ends where its block count says:
// the area holds its terminator, so the index is not too long, and only the blocks written since
// they were last found sound need a walk; they are the ones markblk listed, the walk of each as the
// whole dump would make it. False, with nothing done, when the count disagrees with the slots.
bool dumpwritten(TextStore& app) {
    const int count = app.termBlockCount;
    if (!app.termIndex || count < 0 || count >= app.indexAreaEnd - app.termIndex) return false;
    const IndexEntry* terminator = app.termIndex + count;
    if (!ismarker(terminator) || (count > 0 && ismarker(terminator - 1))) return false;
    char number[NUMBER_TEXT];
    int kept = 0;
    const int listed = app.nWritten;  // an error box may let more be written meanwhile: they stay listed
    for (int k = 0; k < listed; ++k) {
        const int b = app.written[k];
        if (app.soundGen[b] != app.blockGen[b] && inindex(app, terminator, b)) {
            if (b < app.nTextblocks) dumpblock(app, b, number);
            if (app.soundGen[b] != app.blockGen[b]) {
                app.written[kept++] = static_cast<std::uint8_t>(b);
                continue;
            }
        }
        app.isWritten[b] = false;
    }
    for (int k = listed; k < app.nWritten; ++k) app.written[kept++] = app.written[k];
    app.nWritten = kept;
    return true;
}

// The whole terminal index and its blocks. With skipSound, a block walked sound and not written since
// is not walked again; only the automatic dump asks for that, and only while nothing is logged.
void dumpidx(TextStore& app, const char* message, bool skipSound) {
    app.Log("== Debug dump %s", message);
    app.Log("Dumping terminal mode textblock index");
    char list[BLOCK_LIST] = {};
    int listlen = 0;
    int entries = 0;
    IndexEntry* cursor = app.termIndex;
    const bool listing = app.Logging();
    for (; isentry(app, cursor); ++cursor) {
        ++entries;
        if (listing) addtolist(list, listlen, cursor->block);
    }
    // The area ends before the index does: its terminator is missing.
    if (cursor && cursor == app.indexAreaEnd) {
        app.Log("DebugDump: too many: %s", list);
        app.InternalError("DebugDump: too many blocks", SRC_FILE, 3715);
    }
    app.Log("There are %d term blocks: %s", entries, list);
    // The dump runs at every recycle of a block: without logging only the walk and its checks run.
    const bool log = app.Logging();
    entries = 0;
    char number[NUMBER_TEXT];
    if (skipSound) {
        // Nothing is logged then: only the blocks written since they were last found sound are walked.
        for (cursor = app.termIndex; isentry(app, cursor); ++cursor, ++entries) {
            const int b = cursor->block;
            if (b < app.nTextblocks && app.soundGen[b] != app.blockGen[b]) dumpblock(app, b, number);
        }
        app.Log("End of terminal mode textblock index; %d blocks", entries);
        return;
    }
    for (cursor = app.termIndex; isentry(app, cursor); ++cursor, ++entries) {
        const int b = cursor->block;
        if (log) {
            fillmem(number, sizeof number, 0);
            fmtln(cursor->first, number);
            app.Log("  Index entry %2d: first line %s; %2d lines", entries, number, cursor->count);
        }
        if (b >= app.nTextblocks) continue;
        if (log) {
            app.Log("  Textblock %2d starts at %x; has %d bytes", b, static_cast<unsigned>(b * TB_SIZE),
                      tblen(app.blkaddr(b)));
        }
        dumpblock(app, b, number);
    }
    app.Log("End of terminal mode textblock index; %d blocks", entries);
}

}  // namespace

void TextStore::DebugDump(const char* message) { dumpidx(*this, message, false); }

// After every recycle of a block and every split: with logging off only the blocks written since the
// last walk are checked again; the others were found sound and are unchanged. The index itself is
// walked only when its block count disagrees with its slots.
void TextStore::autodump(const char* message) {
    if (Logging() || !dumpwritten(*this)) dumpidx(*this, message, !Logging());
}
