// The screen as text for assistive technology, and the change from one paint's text to the next.
#include "shell/ScreenText.h"

#include <algorithm>
#include <cstddef>

namespace {

// keep must not exceed SCR_COLS, where the scan starts. It protects the blanks left of the cursor:
// a row holding "ab" with keep 5 comes back five characters long, so a caret at column 5 still
// lies within the row.
std::string RowText(const char* cells, int keep) {
    int end = SCR_COLS;
    while (end > keep && cells[end - 1] == ' ') --end;
    return std::string(cells, static_cast<std::size_t>(end));
}

std::string JoinRows(const std::string* rows, int from) {
    std::string text;
    for (int r = from; r < SCR_ROWS; ++r) {
        if (r > from) text += '\n';
        text += rows[r];
    }
    return text;
}

std::size_t CommonPrefix(const std::string& a, const std::string& b) {
    const auto ends = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(ends.first - a.begin());
}

// Common whole rows at the ends (from a line end on), not reaching back into the first `keep` of
// either: a change never ends inside a row, so that what it inserts is read as whole lines.
std::size_t CommonSuffix(const std::string& a, const std::string& b, std::size_t keep) {
    // The match is counted from the ends, then shortened until it starts at a line end. Stopping
    // at keep leaves prefix and suffix disjoint, so the unsigned subtractions in ChangeOf cannot
    // wrap.
    std::size_t n = 0;
    while (n + keep < a.size() && n + keep < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
    while (n > 0 && a[a.size() - n] != '\n') --n;
    return n;
}

}  // namespace

ScreenText ReadScreen(PelorinApp& app) {
    ScreenText s;
    const bool cursorShown = app.editor.cursorRow >= 0 && app.editor.cursorRow < SCR_ROWS &&
                             app.editor.cursorCol >= 0 && app.editor.cursorCol < SCR_COLS;
    int from[SCR_ROWS], to[SCR_ROWS];
    app.SelectedCells(from, to);
    int offset = 0;
    bool selecting = false;
    for (int r = 0; r < SCR_ROWS; ++r) {
        const int keep = cursorShown && r == app.editor.cursorRow ? app.editor.cursorCol : 0;
        s.rows[r] = RowText(&app.editor.screen[r * SCR_COLS], keep);
        const int length = static_cast<int>(s.rows[r].size());
        if (r == app.editor.cursorRow && cursorShown) s.caret = offset + app.editor.cursorCol;
        // The selected columns can reach into blanks that RowText cut, so both ends are held to
        // the row's length: "abc" selected from 1 to 80 ends at 3. The first selected row sets the
        // start, and later ones only extend the end.
        if (from[r] < to[r]) {
            if (!selecting) s.selectionStart = offset + std::min(from[r], length);
            selecting = true;
            s.selectionEnd = offset + std::min(to[r], length);
        }
        // The extra one is the '\n' that JoinRows puts between rows; the two must agree or the
        // offsets drift from the text.
        offset += length + 1;
    }
    s.text = JoinRows(s.rows, 0);
    s.onBottomLine = app.editor.fg_cobl != 0;
    return s;
}

Cell CellAt(const ScreenText& s, int offset) {
    for (int r = 0; r < SCR_ROWS; ++r) {
        const int length = static_cast<int>(s.rows[r].size());
        // An offset equal to the length is the row's end and stays on this row: with rows "ab" and
        // "c", 2 gives row 0, column 2, and 3 gives row 1, column 0.
        if (offset <= length || r + 1 == SCR_ROWS) return {r, std::clamp(offset, 0, length)};
        offset -= length + 1;
    }
    return {0, 0};
}

int OffsetOf(const ScreenText& s, Cell cell) {
    const int row = std::clamp(cell.row, 0, SCR_ROWS - 1);
    int offset = 0;
    for (int r = 0; r < row; ++r) offset += static_cast<int>(s.rows[r].size()) + 1;
    return offset + std::clamp(cell.col, 0, static_cast<int>(s.rows[row].size()));
}

TextChange ChangeOf(const ScreenText& before, const ScreenText& after) {
    TextChange best;
    std::size_t bestCost = std::string::npos;
    std::size_t top = 0;  // the characters of the rows above row k, with their line ends
    // The rows scrolled off count towards the cost, so no larger k can win once they alone reach it.
    for (int k = 0; k < SCR_ROWS && (bestCost == std::string::npos || top < bestCost); ++k) {
        // Each k supposes that k rows scrolled off and compares what is left with the whole new
        // text. When the screen moves up a row and "ok" appears below, k = 1 matches all of rest
        // as prefix and costs the lost row's length plus 4: its line end and the inserted "\nok".
        const std::string rest = JoinRows(before.rows, k);
        const std::size_t prefix = CommonPrefix(rest, after.text);
        const std::size_t suffix = CommonSuffix(rest, after.text, prefix);
        const std::size_t removed = rest.size() - prefix - suffix;
        const std::size_t inserted = after.text.size() - prefix - suffix;
        const std::size_t cost = top + removed + inserted;
        // Strictly less, so on equal cost the change with fewer scrolled rows stands.
        if (cost < bestCost) {
            bestCost = cost;
            best.scrolled = before.text.substr(0, top);
            best.at = static_cast<int>(prefix);
            best.removed = rest.substr(prefix, removed);
            best.inserted = after.text.substr(prefix, inserted);
        }
        top += before.rows[k].size() + 1;
    }
    return best;
}

bool CaretMoved(const ScreenText& before, const ScreenText& after) {
    const int row = CellAt(after, after.caret).row;
    return after.caret != before.caret || after.rows[row] != before.rows[row];
}

bool SelectionMoved(const ScreenText& before, const ScreenText& after) {
    return after.selectionStart != before.selectionStart || after.selectionEnd != before.selectionEnd;
}

ScreenNotices::Notice ScreenNotices::Painted(PelorinApp& app, bool listening) {
    ScreenText now = ReadScreen(app);
    Notice notice;
    if (listening) {
        notice.caretMoved = CaretMoved(shown, now);
        notice.selectionMoved = SelectionMoved(shown, now);
        if (now.onBottomLine && app.settings.readNewLines) notice.output = ChangeOf(told, now);
    }
    // Updated even when nobody listens, so a reader that starts later is not read old output. This
    // copy must come before now is moved into shown, and both after the comparisons above, which
    // need the previous texts.
    if (now.onBottomLine) told = now;
    shown = std::move(now);
    return notice;
}
