// Local editing: the keys on the bottom line (sent to the host) and on earlier lines (edited locally),
// and the one rule of what a line sends and of the echoes the sent bytes bring back.
#include <algorithm>

#include "editor/Editor.h"

namespace {

constexpr std::uint8_t LAST_COL = LN_EDITCOLS - 1;  // the last editable column, 139
// One less than the 24 screen rows, so paging up from a full screen leaves the old top line on the
// bottom row.
constexpr int PAGE_LINES = 23;
constexpr int CH_CR = 13;
constexpr int CH_BS = 8;

}  // namespace

std::string_view LineAsSent(const LineBuffer& line) {
    const int start = line.inputCol < LN_EDITCOLS ? line.inputCol : 0;
    const char* text = line.text + start;
    return std::string_view(text, static_cast<std::size_t>(trimlen(text, line.text + LN_EDITCOLS)));
}

void Editor::kbins() {
    fg_insert = !fg_insert;
    Repaint();
}

void Editor::kbchar() {
    if (fg_cobl) {
        sendtxt(reinterpret_cast<const char*>(&inputChar), 1);  // a refused character has no echo to wait for
    } else {
        kbput(inputChar);
    }
}

void Editor::kbput(std::uint8_t c) {
    putch(c);
    if (editCol < LAST_COL) ++editCol;
    chklm();
    shwedt();
}

void Editor::kbenter() {
    if (fg_cobl) {
        SendChar(CH_CR);
        return;
    }
    // A line the host cannot take now stays under the cursor, as edited, to be sent again.
    const std::string_view text = LineAsSent(editLine);
    if (!sendtxt(text.data(), static_cast<int>(text.size()))) return;
    SendChar(CH_CR);
    gobtm();
}

void Editor::kbleft() {
    if (fg_cobl) {
        SendChar(CH_BS);
        return;
    }
    decbyte(editCol);
    chklm();
    shwedt();
}

void Editor::kbright() {
    if (fg_cobl) {
        sendtxt(&editLine.text[editCol], 1);
        return;
    }
    if (editCol < LAST_COL) ++editCol;
    chklm();
    shwedt();
}

void Editor::kbup() {
    if (fg_cobl) {
        if (store.termLineCount <= 1) return;
        fg_cobl = 0;
        putbtm();
    }
    LinePos pos{};
    findln(editLine.number, pos.idx, pos.rec);
    if (pos.rec == nullptr || !store.prevln(pos.idx, pos.rec)) return;
    loadln(pos.rec);
    if (editRow == 0) cpyln(editLine.number, topLine);
    RefreshScreen();
}

void Editor::kbdown() {
    if (fg_cobl) return;
    LinePos pos{};
    findln(editLine.number, pos.idx, pos.rec);
    if (pos.rec == nullptr) return;
    // Past the last stored line there is only the bottom line to go to.
    if (!store.nextln(pos.idx, pos.rec) || cmpln(pos.rec, hostLine.number) == 0) {
        gobtm();
        return;
    }
    loadln(pos.rec);
    if (editRow == SCR_ROWS - 1) {
        LinePos top{};
        findln(topLine, top.idx, top.rec);
        if (top.rec != nullptr && store.nextln(top.idx, top.rec)) cpyln(top.rec, topLine);
    }
    RefreshScreen();
}

void Editor::kbpgup() {
    if (store.termLineCount <= SCR_ROWS) return;
    if (fg_cobl) {
        putbtm();
        savbtm();
    }
    findln(topLine, pgTopPos.idx, pgTopPos.rec);
    findln(editLine.number, pgEditPos.idx, pgEditPos.rec);
    if (pgTopPos.rec == nullptr || pgEditPos.rec == nullptr) return;
    for (pgCount = PAGE_LINES; pgCount > 0; --pgCount)
        if (store.prevln(pgTopPos.idx, pgTopPos.rec)) store.prevln(pgEditPos.idx, pgEditPos.rec);
    if (isline(pgTopPos.rec)) cpyln(pgTopPos.rec, topLine);
    if (isline(pgEditPos.rec) && cmpln(pgEditPos.rec, editLine.number) != 0) {
        fg_cobl = 0;
        loadln(pgEditPos.rec);
    }
    RefreshScreen();
}

void Editor::kbpgdn() {
    if (fg_cobl) return;
    LinePos limit{};
    findtsc(limit.idx, limit.rec);
    if (!isline(limit.rec)) return;
    cpyln(limit.rec, pgLimit);
    findln(editLine.number, pgEditPos.idx, pgEditPos.rec);
    findln(topLine, pgTopPos.idx, pgTopPos.rec);
    if (pgTopPos.rec == nullptr || pgEditPos.rec == nullptr) return;
    for (pgCount = PAGE_LINES - 1; cmpln(pgTopPos.rec, pgLimit) < 0; --pgCount) {
        store.nextln(pgTopPos.idx, pgTopPos.rec);
        store.nextln(pgEditPos.idx, pgEditPos.rec);
        if (pgCount == 0) break;
    }
    if (!isline(pgEditPos.rec) || cmpln(pgEditPos.rec, hostLine.number) == 0) gobtm();
    if (isline(pgEditPos.rec) && cmpln(pgEditPos.rec, editLine.number) != 0) loadln(pgEditPos.rec);
    if (isline(pgTopPos.rec)) cpyln(pgTopPos.rec, topLine);
    RefreshScreen();
}

void Editor::kbdel() {
    if (editCol < LAST_COL) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(editLine.text);
        shiftmem(bytes + editCol + 1, bytes + LN_EDITCOLS, -1);
    }
    editLine.text[LAST_COL] = ' ';
    if (editLine.inputCol != LN_NOCOL && editCol < editLine.inputCol) --editLine.inputCol;
    shwedt();
}

void Editor::loadln(const std::uint8_t* record) { loadln(record, editLine); }

void Editor::loadln(const std::uint8_t* record, LineBuffer& line) {
    copymem(record, &line, LN_HDLEN);
    int2clb(record, line.text, LN_EDITCOLS, 0);
}

// The characters go out together, taken or refused whole; each taken one waits for its echo.
bool Editor::sendtxt(const char* text, int n) {
    if (!events.SendToHost(text, n)) return false;
    CountEchoes(text, n);
    return true;
}

int Editor::SendChar(int ch) {
    const char c = static_cast<char>(ch);
    return events.SendToHost(&c, 1) ? 1 : 0;
}

void Editor::CountEchoes(const char* text, int n) {
    echoPending += n - static_cast<int>(std::count(text, text + n, static_cast<char>(CH_CR)));
}

std::vector<std::string> Editor::LinesToSend(const LineNumber from, const LineNumber to) {
    std::vector<std::string> lines;
    LinePos pos{};
    findln(from, pos.idx, pos.rec);
    while (isline(pos.rec) && cmpln(pos.rec, to) <= 0) {
        if (cmpln(pos.rec, editLine.number) == 0) {
            lines.push_back(std::string(LineAsSent(editLine)) + static_cast<char>(CH_CR));
        } else {
            LineBuffer stored{};
            loadln(pos.rec, stored);
            lines.push_back(std::string(LineAsSent(stored)) + static_cast<char>(CH_CR));
        }
        if (!store.nextln(pos.idx, pos.rec)) break;
    }
    return lines;
}

// On an earlier line: its first column, or just after its last non-blank (the first column of a blank
// line). The bottom line belongs to the host's echo and stays as it is.
void Editor::LineHome() {
    if (fg_cobl) return;
    editCol = 0;
    chklm();
    shwedt();
}

void Editor::LineEnd() {
    if (fg_cobl) return;
    const char* text = editLine.text;
    const int used = trimlen(text, text + LN_EDITCOLS);
    const bool blank = used == 1 && text[0] == ' ';
    editCol = static_cast<std::uint8_t>(blank ? 0 : (used < LAST_COL ? used : LAST_COL));
    chklm();
    shwedt();
}
