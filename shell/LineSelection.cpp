// Whole stored lines selected from an earlier line with Shift+Up and Shift+Down, shown highlighted, and
// sent again together, oldest first, each from its input column, paced as a paste is.
#include <string>
#include <utility>
#include <vector>

#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"

// The first press marks the cursor's line; each press moves the cursor as Up or Down does, and the
// selection runs from the marked line to the cursor's. On the bottom line there is nothing to select.
void PelorinApp::SelectLines(bool older) {
    if (editor.fg_cobl) return;
    if (!linesSelected) cpyln(editor.editLine.number, linesAnchor);
    linesSelected = true;
    ++movingLines;
    OnKeyDown(0, 0, 0, older ? VK_UP : VK_DOWN);
    --movingLines;
    if (editor.fg_cobl) linesSelected = false;  // Shift+Down past the last stored line
    Repaint();
}

// The selected range, oldest first. Lines the store has recycled meanwhile are gone from it: the range
// is clamped to the oldest line still stored, and a range wholly recycled is no selection.
bool PelorinApp::SelectedLines(LineNumber from, LineNumber to) {
    if (!linesSelected || editor.fg_cobl) return false;
    const bool anchorFirst = cmpln(linesAnchor, editor.editLine.number) <= 0;
    cpyln(anchorFirst ? linesAnchor : editor.editLine.number, from);
    cpyln(anchorFirst ? editor.editLine.number : linesAnchor, to);
    LinePos pos{};
    if (!store.findge(from, editor.programMode, pos.idx, pos.rec) || !isline(pos.rec) || cmpln(pos.rec, to) > 0)
        return false;
    cpyln(pos.rec, from);
    return true;
}

bool PelorinApp::LinesSelected() {
    LineNumber from, to;
    return SelectedLines(from, to);
}

// The cursor's line goes as it stands in editLine, edits included; the others as stored. Without a
// connection to send to nothing goes and the selection stays.
void PelorinApp::SendSelectedLines() {
    LineNumber from, to;
    if (!SelectedLines(from, to) || !sending.ConnectionToSendTo()) return;
    if (!sending.SendLines(editor.LinesToSend(from, to))) return;
    linesSelected = false;
    editor.gobtm();
}
