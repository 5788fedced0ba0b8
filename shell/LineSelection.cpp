// Whole stored lines selected from an earlier line with Shift+Up and Shift+Down, shown highlighted, and
// sent again together, oldest first, each from its input column, paced as a paste is.
#include <string>
#include <utility>
#include <vector>

#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"
#include "store/LineRecord.h"

namespace {

constexpr char CH_CR = 13;

// A line as Enter sends it: from its input column (column 0 when it has none) to its last non-blank,
// then a carriage return.
std::string LineToSend(const LineBuffer& line) {
    const int start = line.inputCol < LN_EDITCOLS ? line.inputCol : 0;
    const char* text = line.text + start;
    return std::string(text, static_cast<std::size_t>(trimlen(text, line.text + LN_EDITCOLS))) + CH_CR;
}

}  // namespace

// The first press marks the cursor's line; each press moves the cursor as Up or Down does, and the
// selection runs from the marked line to the cursor's. On the bottom line there is nothing to select.
void PelorinApp::SelectLines(bool older) {
    if (fg_cobl) return;
    if (!linesSelected) cpyln(editLine.number, linesAnchor);
    linesSelected = true;
    ++movingLines;
    OnKeyDown(0, 0, 0, older ? VK_UP : VK_DOWN);
    --movingLines;
    if (fg_cobl) linesSelected = false;  // Shift+Down past the last stored line
    Repaint();
}

// The selected range, oldest first. Lines the store has recycled meanwhile are gone from it: the range
// is clamped to the oldest line still stored, and a range wholly recycled is no selection.
bool PelorinApp::SelectedLines(LineNumber from, LineNumber to) {
    if (!linesSelected || fg_cobl) return false;
    const bool anchorFirst = cmpln(linesAnchor, editLine.number) <= 0;
    cpyln(anchorFirst ? linesAnchor : editLine.number, from);
    cpyln(anchorFirst ? editLine.number : linesAnchor, to);
    LinePos pos{};
    if (!store.findge(from, programMode, pos.idx, pos.rec) || !isline(pos.rec) || cmpln(pos.rec, to) > 0) return false;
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
    if (!SelectedLines(from, to) || !ConnectionToSendTo()) return;
    std::vector<std::string> lines;
    LinePos pos{};
    findln(from, pos.idx, pos.rec);
    while (isline(pos.rec) && cmpln(pos.rec, to) <= 0) {
        if (cmpln(pos.rec, editLine.number) == 0) {
            lines.push_back(LineToSend(editLine));
        } else {
            LineBuffer stored{};
            copymem(pos.rec, &stored, LN_HDLEN);
            int2clb(pos.rec, stored.text, LN_EDITCOLS, 0);
            lines.push_back(LineToSend(stored));
        }
        if (!store.nextln(pos.idx, pos.rec)) break;
    }
    if (!SendLines(std::move(lines))) return;
    linesSelected = false;
    gobtm();
}
