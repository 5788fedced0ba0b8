// Selecting with the mouse, the selection's cells on the screen, and copying it to the clipboard.
#include "shell/Selection.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "shell/PelorinApp.h"
#include "store/LineRecord.h"

namespace {

constexpr int LAST_COL = LN_EDITCOLS - 1;

bool IsBlank(char c) { return c == ' '; }

bool SameLine(const TextSpot& a, const TextSpot& b) { return cmpln(a.line, b.line) == 0; }

// The text without its trailing blanks.
std::string Trimmed(const char* text, int from, int to) {
    while (to >= from && IsBlank(text[to])) --to;
    return to < from ? std::string() : std::string(text + from, static_cast<std::size_t>(to - from + 1));
}

}  // namespace

bool Before(const TextSpot& a, const TextSpot& b) {
    const int order = cmpln(a.line, b.line);
    return order < 0 || (order == 0 && a.col < b.col);
}

// The stored line and column under a point of the client area; a point beyond the grid takes its
// nearest cell. False where no line is shown.
bool PelorinApp::SpotAt(int x, int y, TextSpot& spot) {
    if (!geometry.Measured()) return false;
    LineNumber lines[SCR_ROWS];
    const int shown = editor.RowLines(lines);
    const int first = editor.FirstLineRow();
    if (shown <= first) return false;
    const Cell cell = geometry.NearestCell(x, y);
    const int row = std::clamp(cell.row, first, shown - 1);
    cpyln(lines[row], spot.line);
    spot.col = std::min(cell.col + editor.leftMargin, LAST_COL);
    return true;
}

// The selection from its first to its last cell, widened to whole words or lines by its unit. False
// when nothing is selected, and when its lines have left the store: the selection has ended then.
bool PelorinApp::SelectionBounds(TextSpot& start, TextSpot& finish) {
    if (!selection.shown) return false;
    start = Before(selection.end, selection.anchor) ? selection.end : selection.anchor;
    finish = Before(selection.end, selection.anchor) ? selection.anchor : selection.end;
    char startBuffer[LN_COLS], finishBuffer[LN_COLS];
    const char* startText = editor.TextOfLine(start.line, startBuffer);
    const char* finishText = editor.TextOfLine(finish.line, finishBuffer);
    if (!startText || !finishText) {
        EndSelection();
        return false;
    }
    if (selection.unit == SelectUnit::Lines) {
        start.col = 0;
        finish.col = LAST_COL;
    } else if (selection.unit == SelectUnit::Words) {
        // A word is a run of non-blanks; a double click on a blank takes the run of blanks.
        const bool startBlank = IsBlank(startText[start.col]);
        while (start.col > 0 && IsBlank(startText[start.col - 1]) == startBlank) --start.col;
        const bool finishBlank = IsBlank(finishText[finish.col]);
        while (finish.col < LAST_COL && IsBlank(finishText[finish.col + 1]) == finishBlank) ++finish.col;
    }
    return true;
}

std::string PelorinApp::SelectedText() {
    TextSpot start{}, finish{};
    if (!SelectionBounds(start, finish)) return {};
    std::string text;
    LinePos pos{};
    editor.findln(start.line, pos.idx, pos.rec);
    for (bool first = true; isline(pos.rec); first = false) {
        LineNumber number;
        cpyln(pos.rec, number);
        char buffer[LN_COLS];
        const char* line = editor.TextOfLine(number, buffer);
        const bool last = cmpln(number, finish.line) == 0;
        if (!first) text += plat::LINE_END;
        text += Trimmed(line, first ? start.col : 0, last ? finish.col : LAST_COL);
        if (last || !store.nextln(pos.idx, pos.rec)) break;
    }
    return text;
}

void PelorinApp::SelectedCells(int from[SCR_ROWS], int to[SCR_ROWS]) {
    std::fill(from, from + SCR_ROWS, 0);
    std::fill(to, to + SCR_ROWS, 0);
    LineNumber lines[SCR_ROWS];
    LineNumber oldest{}, newest{};
    if (SelectedLines(oldest, newest)) {  // whole rows
        const int shownRows = editor.RowLines(lines);
        for (int row = editor.FirstLineRow(); row < shownRows; ++row)
            if (cmpln(lines[row], oldest) >= 0 && cmpln(lines[row], newest) <= 0) to[row] = SCR_COLS;
        return;
    }
    TextSpot start{}, finish{};
    if (!SelectionBounds(start, finish)) return;
    const int shown = editor.RowLines(lines);
    for (int row = editor.FirstLineRow(); row < shown; ++row) {
        if (cmpln(lines[row], start.line) < 0 || cmpln(lines[row], finish.line) > 0) continue;
        const int first = cmpln(lines[row], start.line) == 0 ? start.col : 0;
        const int last = cmpln(lines[row], finish.line) == 0 ? finish.col : LAST_COL;
        from[row] = std::clamp(first - editor.leftMargin, 0, SCR_COLS);
        to[row] = std::clamp(last + 1 - editor.leftMargin, 0, SCR_COLS);
    }
}

bool PelorinApp::CellSelected(int row, int col) {
    int from[SCR_ROWS], to[SCR_ROWS];
    SelectedCells(from, to);
    return row >= 0 && row < SCR_ROWS && col >= from[row] && col < to[row];
}

// One click starts a selection that a drag makes; two select a word, three a whole line.
int PelorinApp::OnMouseDown(int x, int y, int clicks) {
    TextSpot spot{};
    if (!SpotAt(x, y, spot)) return 0;
    const bool was = selection.shown;
    selection.pressed = true;
    selection.unit = clicks >= 3 ? SelectUnit::Lines : clicks == 2 ? SelectUnit::Words : SelectUnit::Cells;
    selection.anchor = spot;
    selection.end = spot;
    selection.shown = selection.unit != SelectUnit::Cells;
    if (was || selection.shown) Repaint();
    return 0;
}

int PelorinApp::OnMouseMove(int x, int y) {
    TextSpot spot{};
    if (!selection.pressed || !SpotAt(x, y, spot)) return 0;
    if (SameLine(spot, selection.end) && spot.col == selection.end.col) return 0;
    selection.end = spot;
    selection.shown = true;
    Repaint();
    return 0;
}

// Let go, the selection is also the primary selection, where the platform has one.
int PelorinApp::OnMouseUp(int x, int y) {
    if (!selection.pressed) return 0;
    OnMouseMove(x, y);
    selection.pressed = false;
    if (selection.shown) plat::SetClipboardText(SelectedText(), true);
    return 0;
}

void PelorinApp::EndSelection() {
    selection.pressed = false;
    if (!selection.shown) return;
    selection.shown = false;
    Repaint();
}

void PelorinApp::CopySelection() {
    const std::string text = SelectedText();
    if (selection.shown) plat::SetClipboardText(text, false);
}
