// Host output handling: the host's characters written into the bottom line, echoes, and the line feed.
#include <cstring>

#include "editor/InputCodes.h"
#include "editor/Editor.h"
#include "store/BlockWalk.h"

namespace {

constexpr std::uint8_t LAST_COL = LN_EDITCOLS - 1;  // the last editable column, 139
constexpr int TAB_WIDTH = 8;
constexpr int ADDLBTM_LINE = 1744;

void advance(std::uint8_t& col) {
    if (col < LAST_COL) ++col;
}

constexpr std::uint8_t FIRST_PRINT = 0x20;  // blank
constexpr std::uint8_t LAST_PRINT = 0x7F;   // delete

// Whether every byte from blank to delete has the action ACT_HOSTCHAR.
bool allprint(const std::int32_t* actions) {
    for (int c = FIRST_PRINT; c <= LAST_PRINT; ++c)
        if (actions[c] != ACT_HOSTCHAR) return false;
    return true;
}

// Past the bytes from blank to delete that follow at, eight at a time: a byte below 0x20 borrows
// into its high bit, one from 0x80 has it already.
int printrun(const std::uint8_t* data, int at, int count) {
    constexpr std::uint64_t BLANKS = 0x2020202020202020ULL;
    constexpr std::uint64_t HIGHS = 0x8080808080808080ULL;
    for (std::uint64_t w; count - at >= 8; at += 8) {
        std::memcpy(&w, data + at, sizeof w);
        if (((w - BLANKS) | w) & HIGHS) break;
    }
    return at;
}

}  // namespace

void Editor::trrch() {
    const std::uint8_t c = inputChar;
    if (!fg_cobl) {
        hostLine.text[hostCol] = static_cast<char>(c);
        advance(hostCol);
        shwbtm();
        return;
    }
    putch(c);
    if (echoPending > 0) {
        --echoPending;
        if (editLine.inputCol > editCol) editLine.inputCol = editCol;
        advance(editCol);
        chklm();
        shwedt();
    } else {
        advance(editCol);
        if (cursorCol < SCR_COLS - 1) bottomRow[cursorCol++] = static_cast<char>(c);
    }
}

// As trrch for each character of the run, with the cursor on the bottom line, no echo pending and
// insert mode off: the characters overwrite the line from the cursor, the column stops at 139 (the
// last one of a longer run stays there), and the bottom row shows them up to screen column 78.
void Editor::trrstr(const std::uint8_t* run, int n) {
    inputChar = run[n - 1];
    const int room = editCol < LAST_COL ? LAST_COL - editCol : 0;
    const int fits = n < room ? n : room;
    copymem(run, editLine.text + editCol, static_cast<std::size_t>(fits));
    editCol = static_cast<std::uint8_t>(editCol + fits);
    if (n > fits) editLine.text[editCol] = static_cast<char>(run[n - 1]);
    if (cursorCol < SCR_COLS - 1) {
        const int shown = n < SCR_COLS - 1 - cursorCol ? n : SCR_COLS - 1 - cursorCol;
        copymem(run, bottomRow + cursorCol, static_cast<std::size_t>(shown));
        cursorCol += shown;
    }
}

// The data bytes of one read, in order, then one recomposition and one repaint request: the window
// shows only what the read left. While the cursor is on the bottom line, no echo is pending, insert
// mode is off and nothing is logged, a run of printable characters goes in at once; every other
// byte, and every byte while logging is on, goes through OnHostChar, so that the log reads the same
// either way. With logging off, the compositions before the last leave the rows of stored lines to it
// (fg_lazy, see bldscr), and a line feed that only scrolls the bottom line up by one makes none.
void Editor::OnHostData(const std::uint8_t* data, int count) {
    const bool held = repaintHeld;
    repaintHeld = true;
    fg_lazy = !events.Logging() ? 1 : 0;
    const bool inMap = programMode >= 0 && programMode < HOST_MODES;
    const std::int32_t* actions = inMap ? hostActions[programMode] : nullptr;
    const bool printable = actions != nullptr && allprint(actions);
    for (int i = 0; i < count;) {
        if (actions && actions[data[i]] == ACT_HOSTCHAR && fg_cobl && echoPending <= 0 && !fg_insert &&
            !events.Logging()) {
            int end = i + 1;
            if (printable) end = printrun(data, end, count);
            while (end < count && actions[data[end]] == ACT_HOSTCHAR) ++end;
            trrstr(data + i, end - i);
            i = end;
        } else {
            OnHostChar(data[i++]);
        }
    }
    fg_lazy = 0;
    if (count > 0) RefreshScreen();
    repaintHeld = held;
    if (count > 0) Repaint();
}

void Editor::trrcr() {
    Log("trrcr: fg_cobl=%d fg_dnds=%d", fg_cobl, fg_dnds);
    echoPending = 0;
    cursorCol = 0;
    if (fg_cobl) {
        editCol = 0;
        if (leftMargin > 0) {
            leftMargin = 0;
            RefreshScreen();
        }
        if (!fg_dnds) shwedt();
    } else {
        hostCol = 0;
        shwbtm();
    }
}

void Editor::trrlf() {
    Log("trrlf called");
    const BottomShown before = bottomShown;
    const bool shown = showsbtm();
    addlbtm();
    if (shown && stepshown(before))
        showbtm();
    else
        RefreshScreen();
}

// A line feed that added exactly one line, the new bottom line just after the old one, with the
// cursor on it, and stepped the top line on: the rows are those of the last composition, one line
// further on.
bool Editor::stepshown(const BottomShown& before) {
    if (store.lineEdits != before.lineEdits + 1 || store.fg_fewlines || !fg_cobl || editRow != SCR_ROWS - 1 ||
        cmpln(editLine.number, hostLine.number) != 0 || cmpln(hostLine.number, before.bottom) <= 0 ||
        cmpln(topLine, before.top) <= 0)
        return false;
    cpyln(topLine, bottomShown.top);
    cpyln(hostLine.number, bottomShown.bottom);
    bottomShown.lineEdits = store.lineEdits;
    return true;
}

void Editor::trrbs() {
    if (fg_cobl) {
        decbyte(editCol);
        chklm();
        shwedt();
    } else {
        decbyte(hostCol);
        shwbtm();
    }
}

// Blanks to the next multiple of 8, as typed one by one; on the bottom line without an echo pending
// or insert mode, all at once.
void Editor::trrtab() {
    const int col = fg_cobl ? editCol : hostCol;
    static constexpr std::uint8_t BLANKS[TAB_WIDTH] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    if (fg_cobl && echoPending <= 0 && !fg_insert) {
        trrstr(BLANKS, TAB_WIDTH - col % TAB_WIDTH);
        return;
    }
    for (int n = TAB_WIDTH - col % TAB_WIDTH; n > 0; --n) {
        inputChar = ' ';
        trrch();
    }
}

void Editor::addlbtm() {
    const std::uint8_t fewOnEntry = store.fg_fewlines;
    if (fg_cobl) {
        store.clb2int(editLine);
        store.addln(store.packedLine, MODE_TERM);
    } else {
        savbtm();
    }
    newbtm();
    if (fg_cobl) {
        // The cursor is at column 0 of the new line: a view scrolled right would leave it left of
        // the screen, so the view goes back to column 0, as at a carriage return.
        getbtm();
        leftMargin = 0;
    }
    if (fewOnEntry || cmpln(topLine, editLine.number) == 0) return;
    // The top line is most often where the last line feed stepped it, untouched since.
    LinePos top = store.topPos;
    if (!store.topKnown || cmpln(top.rec, topLine) != 0) store.findln(topLine, MODE_TERM, top.idx, top.rec);
    if (top.idx == nullptr) return;  // an empty index: nothing to scroll to
    if (store.nextln(top.idx, top.rec)) {
        cpyln(top.rec, topLine);
        store.topPos = top;
        store.topKnown = !ismarker(top.idx);
    } else {
        events.InternalError("addlbtm: No next line", SRC_FILE, ADDLBTM_LINE);  // topLine stays on its line
    }
}

void Editor::newbtm() {
    fillmem(hostLine.text, LN_EDITCOLS, ' ');
    hostCol = 0;
    hostLine.inputCol = LN_NOCOL;
    sumln(hostLine.number, LN_INCREMENT, hostLine.number);
    savbtm();
}

void Editor::savbtm() {
    store.clb2int(hostLine);
    store.addln(store.packedLine, MODE_TERM);
}

void Editor::getbtm() {
    cpytxt(hostLine, editLine);
    cpyln(hostLine.number, editLine.number);
    editLine.inputCol = hostLine.inputCol;
    editCol = hostCol;
    editRow = SCR_ROWS - 1;
}

void Editor::putbtm() {
    cpytxt(editLine, hostLine);
    hostLine.inputCol = editLine.inputCol;
    hostCol = editCol;
}

void Editor::putch(std::uint8_t c) {
    char* at = editLine.text + editCol;
    if (fg_insert) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(editLine.text);
        shiftmem(bytes + editCol, bytes + LAST_COL, 1);
    }
    *at = static_cast<char>(c);
}
