// File > Save history...: every line the store holds, oldest first, as plain text with the platform's
// line ends, optionally after its line number, put in place of the chosen file whole. Each line is
// written as the screen shows it, an edit under the cursor included.
#include <string>

#include "base/Files.h"
#include "shell/PelorinApp.h"
#include "store/LineRecord.h"

std::string PelorinApp::HistoryText(bool numbered, int& count) {
    std::string text;
    count = 0;
    const LineNumber zero = {0, 0, 0, 0, 0, 0};
    LinePos pos{};
    if (!store.findge(zero, MODE_TERM, pos.idx, pos.rec)) return text;
    while (isline(pos.rec)) {
        char buffer[LN_COLS];
        const char* columns = editor.TextOfLine(pos.rec, buffer);  // the bottom line as the host wrote it so far
        if (!columns) break;
        int used = trimlen(columns, columns + LN_EDITCOLS);
        if (used == 1 && columns[0] == ' ') used = 0;
        if (numbered) {
            char number[14] = {};
            fmtln(pos.rec, number);
            text += std::string(number, 13) + " ";
        }
        text.append(columns, static_cast<std::size_t>(used));
        text += plat::LINE_END;
        ++count;
        if (!store.nextln(pos.idx, pos.rec)) break;
    }
    return text;
}

// The dialog offers the file and the choice of line numbers last used.
void PelorinApp::SaveHistory() {
    std::string path = historyPath;
    bool numbered = historyNumbered;
    if (!plat::ChooseHistoryFile(hwnd, path, numbered)) return;
    historyPath = path;
    historyNumbered = numbered;
    int count = 0;
    const std::string text = HistoryText(numbered, count);
    std::string reason;
    if (!ReplaceWholeFile(path, text, FileLinks::Follow, reason)) {
        plat::ShowMessageBox(hwnd, "History not saved: " + path + ": " + reason, "pelorin - save history",
                             plat::BOX_ERROR);
        return;
    }
    ShowPassingMessage("History saved: " + std::to_string(count) + " lines to " + path);
}
