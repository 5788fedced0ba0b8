// Local editing: the keys on the bottom line (sent to the host) and on earlier lines (edited locally).
#include "shell/PelorinApp.h"

namespace {

constexpr std::uint8_t LAST_COL = LN_EDITCOLS - 1;  // the last editable column, 139
constexpr int PAGE_LINES = 23;
constexpr int CH_CR = 13;
constexpr int CH_BS = 8;

}  // namespace

void PelorinApp::kbins() {
    fg_insert = !fg_insert;
    Repaint();
}

void PelorinApp::kbchar() {
    if (fg_cobl) {
        echoPending += SendChar(inputChar);  // a refused character has no echo to wait for
    } else {
        kbput(inputChar);
    }
}

void PelorinApp::kbput(std::uint8_t c) {
    putch(c);
    if (editCol < LAST_COL) ++editCol;
    chklm();
    shwedt();
}

void PelorinApp::kbenter() {
    if (fg_cobl) {
        SendChar(CH_CR);
        return;
    }
    const int start = editLine.inputCol < LN_EDITCOLS ? editLine.inputCol : 0;
    const char* text = editLine.text + start;
    // A line the host cannot take now stays under the cursor, as edited, to be sent again.
    if (!sendtxt(text, trimlen(text, editLine.text + LN_EDITCOLS))) return;
    SendChar(CH_CR);
    gobtm();
}

void PelorinApp::kbleft() {
    if (fg_cobl) {
        SendChar(CH_BS);
        return;
    }
    decbyte(editCol);
    chklm();
    shwedt();
}

void PelorinApp::kbright() {
    if (fg_cobl) {
        echoPending += SendChar(static_cast<std::uint8_t>(editLine.text[editCol]));
        return;
    }
    if (editCol < LAST_COL) ++editCol;
    chklm();
    shwedt();
}

void PelorinApp::kbup() {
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

void PelorinApp::kbdown() {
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

void PelorinApp::kbpgup() {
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

void PelorinApp::kbpgdn() {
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

void PelorinApp::kbdel() {
    if (editCol < LAST_COL) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(editLine.text);
        shiftmem(bytes + editCol + 1, bytes + LN_EDITCOLS, -1);
    }
    editLine.text[LAST_COL] = ' ';
    if (editLine.inputCol != LN_NOCOL && editCol < editLine.inputCol) --editLine.inputCol;
    shwedt();
}

void PelorinApp::loadln(const std::uint8_t* record) {
    copymem(record, &editLine, LN_HDLEN);
    int2clb(record, editLine.text, LN_EDITCOLS, 0);
}

// The characters go out together, taken or refused whole; each taken one waits for its echo.
bool PelorinApp::sendtxt(const char* text, int n) {
    if (!SendText(text, n)) return false;
    echoPending += n;
    return true;
}
