// Finding a line in the history: the find field's text looked for in every stored line, and the cursor
// taken to the match as Up or Down and then Left or Right presses would take it.
#include <string>

#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"
#include "store/LineRecord.h"

namespace {

const char* const NOT_FOUND = "Not found";

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasCapital(const std::string& text) {
    for (char c : text)
        if (c >= 'A' && c <= 'Z') return true;
    return false;
}

// The first column of the line at which the text stands, ignoring case unless asked to keep it; -1.
int MatchColumn(const char* line, const std::string& text, bool exact) {
    const int n = static_cast<int>(text.size());
    for (int col = 0; col + n <= LN_EDITCOLS; ++col) {
        int i = 0;
        while (i < n && (exact ? line[col + i] == text[i] : Folded(line[col + i]) == Folded(text[i]))) ++i;
        if (i == n) return col;
    }
    return -1;
}

}  // namespace

void PelorinApp::OpenFind() {
    if (!findOpen) {
        findOpen = true;
        findMatched = false;
        cpyln(editor.editLine.number, findFrom);
    }
    plat::ShowFindField(hwnd, true);
}

int PelorinApp::OnFindClose() {
    findOpen = false;
    plat::ShowFindField(hwnd, false);
    return 0;
}

// Each text is looked for anew from the line the cursor was on when the field opened, towards older
// lines; an empty text looks for nothing.
int PelorinApp::OnFindText(const std::string& text) {
    findText = text.substr(0, LN_EDITCOLS);
    findMatched = false;
    if (findText.empty()) {
        plat::SetFindStatus(hwnd, "");
        return 0;
    }
    FindAndGo(findFrom, true);
    return 0;
}

int PelorinApp::OnFindNext(bool older) {
    if (findText.empty()) return 0;
    FindAndGo(findMatched ? findAt : findFrom, older);
    return 0;
}

void PelorinApp::FindAndGo(const LineNumber from, bool older) {
    LineNumber found;
    int col = 0;
    if (!FindLine(from, older, found, col)) {
        plat::SetFindStatus(hwnd, NOT_FOUND);
        return;
    }
    plat::SetFindStatus(hwnd, "");
    cpyln(found, findAt);
    findMatched = true;
    GoToLine(found, col);
}

// The nearest stored line beyond from (from itself excluded; where from has left the store, the line
// that took its place counts as beyond it towards newer lines) that holds the text. The bottom line is
// the host's and is not looked in. Nothing is allocated: each line is expanded into one buffer.
bool PelorinApp::FindLine(const LineNumber from, bool older, LineNumber found, int& col) {
    const bool exact = HasCapital(findText);
    LinePos pos{};
    const bool stored = editor.findln(from, pos.idx, pos.rec) == 1;
    if (pos.idx == nullptr) return false;
    char text[LN_COLS];
    bool step = stored || older || !isline(pos.rec);
    for (;;) {
        if (step) {
            const int moved = older ? store.prevln(pos.idx, pos.rec) : store.nextln(pos.idx, pos.rec);
            if (!moved || !isline(pos.rec)) return false;
        }
        step = true;
        if (!isline(pos.rec) || cmpln(pos.rec, editor.hostLine.number) == 0) return false;
        int2clb(pos.rec, text, LN_EDITCOLS, 0);
        col = MatchColumn(text, findText, exact);
        if (col >= 0) {
            cpyln(pos.rec, found);
            return true;
        }
    }
}

// To the line in one step, as Up or Down pressed until the cursor is on it, then Left or Right presses
// to the column: the state is exactly what those keys leave.
void PelorinApp::GoToLine(const LineNumber target, int col) {
    if (cmpln(target, editor.editLine.number) != 0) {
        const bool ended = EndLinesByMove();
        if (!editor.goln(target) && ended) Repaint();
    }
    while (!editor.fg_cobl && editor.editCol < col) {
        const int before = editor.editCol;
        OnKeyDown(0, 0, 0, VK_RIGHT);
        if (editor.editCol == before) break;
    }
    while (!editor.fg_cobl && editor.editCol > col) OnKeyDown(0, 0, 0, VK_LEFT);
}
