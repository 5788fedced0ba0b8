// Screen composition: start-up of the editor, the 24 rows built from the store, the lines they show,
// and horizontal scrolling.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <initializer_list>

#include "settings/Version.h"
#include "editor/Editor.h"
#include "store/BlockWalk.h"

namespace {

constexpr int BOTTOM = SCR_ROWS - 1;  // the bottom row
constexpr int BANNER_SIZE = 100;      // at most 99 characters of banner text

bool operator==(const RowSource& a, const RowSource& b) { return a.rec == b.rec && a.margin == b.margin; }

constexpr int TB_SHIFT = 10;  // a textblock is 1 << 10 bytes
static_assert(TB_SIZE == 1 << TB_SHIFT, "textblock size");

}  // namespace

Editor::Editor(TextStore& textStore, EditorEvents& editorEvents) : store(textStore), events(editorEvents) {}

void Editor::Log(const char* format, ...) {
    if (!events.Logging()) return;
    std::va_list args;
    va_start(args, format);
    events.Log(format, args);
    va_end(args);
}

void Editor::Repaint() {
    if (!repaintHeld) events.RepaintRequested();
}

int Editor::findln(const std::uint8_t* number, IndexEntry*& cursor, std::uint8_t*& record) {
    return store.findln(number, programMode, cursor, record);
}

void Editor::findtsc(IndexEntry*& cursor, std::uint8_t*& record) {
    store.findtsc(hostLine.number, programMode, cursor, record);
}

// The first screen row that shows a stored line: rows above it are blank while few lines are stored.
int Editor::FirstLineRow() const { return store.fg_fewlines ? std::max(0, SCR_ROWS - store.termLineCount) : 0; }

int Editor::RowLines(LineNumber lines[SCR_ROWS]) {
    const int first = FirstLineRow();
    LinePos pos{};
    findln(topLine, pos.idx, pos.rec);
    int n = 0;
    for (int row = first; row < SCR_ROWS && isline(pos.rec); ++row) {
        cpyln(pos.rec, lines[row]);
        n = row + 1;
        if (!store.nextln(pos.idx, pos.rec)) break;
    }
    return n;
}

// The line as the screen shows it: the local copy under the cursor, the bottom line as the host has
// written it so far, every other line as it is stored.
const char* Editor::TextOfLine(const LineNumber number, char* buffer) {
    if (cmpln(number, editLine.number) == 0) return editLine.text;
    if (cmpln(number, hostLine.number) == 0) return hostLine.text;
    LinePos pos{};
    if (!findln(number, pos.idx, pos.rec)) return nullptr;
    int2clb(pos.rec, buffer, LN_EDITCOLS, 0);
    return buffer;
}

void Editor::ResetEditorFlags() {
    fg_insert = 0;
    fg_cobl = 0;
    fg_blos = 0;
    fg_dnds = 0;
    programMode = MODE_TERM;
    echoPending = 0;
    store.ResetCounts();
}

void Editor::InitEditor(int blocks) {
    bottomRow = screen + BOTTOM * SCR_COLS;
    editRowPtr = bottomRow;
    store.initpool(blocks);
    fillmem(screen, sizeof screen, ' ');
    for (LineBuffer* line : {&editLine, &hostLine}) {
        fillmem(line->text, LN_COLS, ' ');
        line->term = 0;
        line->zero = 0;
    }
    programMode = MODE_TERM;
    store.initidx();
    newbtm();
    char banner[BANNER_SIZE];
    std::snprintf(banner, sizeof banner, "pelorin %s of %s %s  %s", versionString, BUILD_DATE, BUILD_TIME,
                  PROJECT_ADDRESS);
    copytext(banner, hostLine.text);
    savbtm();
    newbtm();
    programMode = MODE_TERM;
    fg_cobl = 0;
    gobtm();
    RefreshScreen();
}

// Within a read with logging off, while the screen is as the last composition (or line feed) left
// it, with the bottom line as the edit line on the bottom row, a composition would only show the
// edit line there again: that is all it does then.
void Editor::RefreshScreen() {
    if (!fg_dnds && fg_lazy && showsbtm()) {
        showbtm();
    } else if (!fg_dnds) {
        LinePos found{};
        const int moved = store.findge(topLine, programMode, found.idx, found.rec);
        if (moved && isline(found.rec)) cpyln(found.rec, topLine);
        if (programMode == MODE_TERM) bldscr();
    }
    Repaint();
}

// The bottom line, as the edit line, on the bottom row under 23 stored lines, from the top line on,
// as the last composition showed them, and no line added to or taken from the store since.
bool Editor::showsbtm() const {
    return bottomShown.valid && bottomShown.lineEdits == store.lineEdits && programMode == MODE_TERM && fg_cobl &&
           !store.fg_fewlines && editRow == BOTTOM && cmpln(bottomShown.top, topLine) == 0 &&
           cmpln(bottomShown.bottom, hostLine.number) == 0 && cmpln(editLine.number, hostLine.number) == 0;
}

// What a composition does to the screen while showsbtm holds and a read leaves it the other rows.
void Editor::showbtm() {
    fg_blos = 0;
    editRowPtr = bottomRow;
    shwedt();
}

// While a read's bytes are applied with logging off (fg_lazy), the compositions that its line feeds
// and margin moves ask for are followed by the read's own at its end, which writes every row again
// before anything can look at the screen: they place the edit and bottom lines and leave the rows of
// stored lines alone, and the image of the last full composition stays as it is.
void Editor::bldscr() {
    fg_blos = 0;
    bottomShown.valid = false;
    bool whole = !store.fg_fewlines && fg_cobl && cmpln(editLine.number, hostLine.number) == 0;  // see BottomShown
    int row = 0;
    if (store.fg_fewlines) {
        row = SCR_ROWS - store.termLineCount;
        if (!fg_lazy) fillmem(screen, static_cast<std::size_t>(row) * SCR_COLS, ' ');
    }
    findln(topLine, scrPos.idx, scrPos.rec);
    const std::uint64_t edit = lnvalue(editLine.number);
    const std::uint64_t host = lnvalue(hostLine.number);
    RowSource from[SCR_ROWS] = {};
    int hint = -1;  // the row of the last composition that the next row should be; -1 not known yet
    const std::uint8_t* blockEnd = nullptr;  // the end marker of scrPos's block, while in one
    for (; row < SCR_ROWS; ++row) {
        char* rowPtr = screen + row * SCR_COLS;
        const bool line = isline(scrPos.rec);
        const std::uint64_t number = line ? lnvalue(scrPos.rec) : 0;
        if (!line) {
            // Only a damaged store leaves a row without a line: it shows blank.
            fillmem(rowPtr, SCR_COLS, ' ');
            whole = false;
        } else if (number == edit) {
            editRow = row;
            editRowPtr = rowPtr;
            shwedt();
            if (row == BOTTOM && whole) {
                bottomShown = {true, {}, {}, store.lineEdits};
                cpyln(topLine, bottomShown.top);
                cpyln(hostLine.number, bottomShown.bottom);
            }
        } else if (number == host) {
            fg_blos = 1;
            shwbtm();
        } else if (!fg_lazy) {
            bldrow(rowPtr, from[row], hint);
        }
        if (from[row].rec == nullptr && hint >= 0) ++hint;  // the rows keep their order
        // The next line: in the same block as nextln would find it, else by nextln.
        if (scrPos.idx == nullptr) continue;
        if (blockEnd == nullptr && !ismarker(scrPos.idx)) blockEnd = recend(store.blkaddr(scrPos.idx->block));
        const std::uint8_t* at = scrPos.rec;
        const int len = line ? at[REC_LEN] : 0;
        if (blockEnd != nullptr && line && len >= LN_HDLEN && blockEnd - at >= len && isrec(at + len, blockEnd)) {
            scrPos.rec += len;
        } else {
            store.nextln(scrPos.idx, scrPos.rec);
            blockEnd = nullptr;
        }
    }
    if (fg_lazy) return;
    // Painting and echoes patch the screen between compositions: the expansions are kept apart, and
    // the store notes from now on what it writes into the blocks they came from.
    copymem(screen, composed, sizeof composed);
    copymem(from, composedFrom, sizeof from);
    for (const RowSource& f : from)
        if (f.rec != nullptr) store.writtenFrom[(f.rec - store.textblocks) >> TB_SHIFT] = TB_SIZE;
}

// The row of the line at scrPos. Output scrolls the screen a row at a time, so the row is most often
// one the last composition expanded, from the same record with the same margin, which nothing has
// been written over since: it is copied then. The first such row is looked for among all the rows
// of the last composition, each later one where the row before it was found, plus one.
void Editor::bldrow(char* row, RowSource& source, int& hint) {
    const std::uint8_t* rec = scrPos.rec;
    const std::ptrdiff_t at = rec - store.textblocks;
    int was = -1;
    if (at >= 0 && at < static_cast<std::ptrdiff_t>(store.nTextblocks) * TB_SIZE) {
        source = {rec, leftMargin};
        const int end = static_cast<int>(at & (TB_SIZE - 1)) + rec[REC_LEN];
        if (rec[REC_LEN] >= LN_HDLEN && end <= store.writtenFrom[at >> TB_SHIFT]) {
            if (hint >= 0) {
                if (hint < SCR_ROWS && composedFrom[hint] == source) was = hint;
            } else {
                for (int k = 0; k < SCR_ROWS && was < 0; ++k)
                    if (composedFrom[k] == source) was = k;
            }
        }
    }
    if (was >= 0) {
        copymem(composed + was * SCR_COLS, row, SCR_COLS);
        hint = was + 1;
        return;
    }
    if (hint >= 0) ++hint;
    int2clb(rec, row, SCR_COLS, leftMargin);
}

void Editor::shwedt() {
    copymem(editLine.text + leftMargin, editRowPtr, SCR_COLS);
    cursorCol = editCol - leftMargin;
    cursorRow = editRow;
    Repaint();
}

void Editor::shwbtm() {
    if (fg_blos) copymem(hostLine.text + leftMargin, bottomRow, SCR_COLS);
}

int Editor::modlm(std::int32_t* pLeftMargin, std::uint8_t cursorPos) {
    Log("modlm: *pLeftMargin=%d, cursorPos=%d", *pLeftMargin, cursorPos);
    if (cursorPos >= *pLeftMargin && cursorPos < *pLeftMargin + SCR_COLS) return 0;
    if (cursorPos < *pLeftMargin)
        *pLeftMargin = cursorPos;
    else
        *pLeftMargin = cursorPos - (SCR_COLS - 1);
    return 1;
}

void Editor::chklm() {
    if (modlm(&leftMargin, editCol)) RefreshScreen();
}

void Editor::gobtm() {
    leftMargin = 0;
    if (!fg_cobl) {
        getbtm();
        LinePos top{};
        findtsc(top.idx, top.rec);
        if (isline(top.rec)) cpyln(top.rec, topLine);
        fg_cobl = 1;
    }
    chklm();
    RefreshScreen();
}
