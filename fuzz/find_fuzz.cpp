// Fuzz target for the find field: any host output stored in a small pool, then the field opened,
// typed into, stepped older and newer, closed, with cursor moves between. After every step the field's
// word and the cursor must be what a model of the rules says: the nearest stored line beyond the start
// that holds the text (case ignored unless the text has a capital letter), the bottom line never
// looked in, the cursor on the match's line and column, "Not found" and nothing moved when there is
// none.
//
// Input: byte 0 picks the pool (5 to 8 textblocks, bits 0 and 1) and the read size (bits 2 to 7: 1 to
// 64 bytes, or whole blocks of 2048 for 0); bytes 1 and 2 the length of the host output that follows
// (little-endian); then steps, each an opcode byte:
//   op % 8 == 0  Edit > Find... (opens the field, or gives it the focus again)
//   op % 8 == 1  the field's text changes: a length byte, then that many bytes
//   op % 8 == 2  Enter (older), 3 Shift+Enter (newer), 4 Escape
//   op % 8 in 5..7  with the field closed, Up, Down or Page Up
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/InputCodes.h"
#include "fuzz/FuzzSupport.h"
#include "store/LineRecord.h"
#include "tests/support/MemoryLink.h"

namespace {

using fuzzsupport::Fail;

struct Stored {
    LineNumber number;
    std::string text;  // its 140 columns
};

// The stored lines, oldest first, without the bottom line.
std::vector<Stored> StoredLines() {
    std::vector<Stored> lines;
    const LineNumber zero = {0, 0, 0, 0, 0, 0};
    LinePos pos{};
    if (!fake::App().store.findge(zero, MODE_TERM, pos.idx, pos.rec)) return lines;
    while (isline(pos.rec) && cmpln(pos.rec, fake::App().editor.hostLine.number) != 0) {
        Stored s;
        cpyln(pos.rec, s.number);
        char text[LN_COLS];
        int2clb(pos.rec, text, LN_EDITCOLS, 0);
        s.text.assign(text, LN_EDITCOLS);
        lines.push_back(s);
        if (!fake::App().store.nextln(pos.idx, pos.rec)) break;
    }
    return lines;
}

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first column of the line where the text stands, -1 for none.
int Column(const std::string& line, const std::string& text) {
    bool capital = false;
    for (char c : text) capital = capital || (c >= 'A' && c <= 'Z');
    for (std::size_t col = 0; col + text.size() <= line.size(); ++col) {
        std::size_t i = 0;
        while (i < text.size() && (capital ? line[col + i] == text[i] : Folded(line[col + i]) == Folded(text[i]))) ++i;
        if (i == text.size()) return static_cast<int>(col);
    }
    return -1;
}

std::string Number(const LineNumber n) {
    char text[14] = {};
    fmtln(n, text);
    return text;
}

// What the field and the cursor should show.
struct Model {
    const std::vector<Stored>* lines = nullptr;
    bool open = false;
    LineNumber from = {};
    std::string text;
    bool matched = false;
    LineNumber at = {};
    int col = 0;
    std::string status;

    void Search(const LineNumber start, bool older) {
        const int n = static_cast<int>(lines->size());
        int i = older ? n - 1 : 0;
        const int step = older ? -1 : 1;
        for (; i >= 0 && i < n; i += step) {
            const Stored& s = (*lines)[static_cast<std::size_t>(i)];
            const int c = cmpln(s.number, start);
            if ((older && c >= 0) || (!older && c <= 0)) continue;
            const int found = Column(s.text, text);
            if (found < 0) continue;
            status.clear();
            matched = true;
            cpyln(s.number, at);
            col = found;
            return;
        }
        status = "Not found";
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    fuzzsupport::FreshApp(5 + (data[0] & 3));
    MemoryPeer peer;
    peer.Connect(fake::App().connection);
    const std::size_t step = (data[0] >> 2) == 0 ? RX_SIZE : (data[0] >> 2);
    const std::size_t length = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
    const std::string output(reinterpret_cast<const char*>(data + 3), length);
    for (std::size_t at = 0; at < output.size(); at += step) peer.Deliver(output.substr(at, step));
    const std::vector<Stored> lines = StoredLines();
    Model m;
    m.lines = &lines;
    std::size_t at = 3 + length;
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    const int keys[] = {VK_UP, VK_DOWN, VK_PRIOR};
    while (at < size) {
        const int op = next() % 8;
        bool moved = false;  // the step may have moved the cursor to a match
        LineNumber cursorLine;
        cpyln(fake::App().editor.editLine.number, cursorLine);
        const int cursorCol = fake::App().editor.editCol;
        if (op == 0) {
            if (!m.open) {
                m.open = true;
                m.matched = false;
                cpyln(fake::App().editor.editLine.number, m.from);
            }
            fake::App().OnCommand(CMD_FIND);
        } else if (op >= 5) {
            if (m.open) continue;
            fake::App().OnKeyDown(0, 0, 0, keys[op - 5]);
        } else if (!m.open) {
            continue;
        } else if (op == 1) {
            std::string text;
            for (int n = next(); n > 0 && at < size; --n) text += static_cast<char>(next());
            m.text = text.substr(0, LN_EDITCOLS);
            m.matched = false;
            if (m.text.empty()) {
                m.status.clear();
            } else {
                m.Search(m.from, true);
                moved = true;
            }
            fake::App().OnFindText(text);
        } else if (op == 2 || op == 3) {
            if (!m.text.empty()) {
                m.Search(m.matched ? m.at : m.from, op == 2);
                moved = true;
            }
            fake::App().OnFindNext(op == 2);
        } else {
            m.open = false;
            fake::App().OnFindClose();
        }
        const fake::Recorder& r = fake::Rec();
        const std::string what = " after step " + std::to_string(op) + " for [" + m.text + "]";
        if (r.findShown != m.open) Fail("the field shown or not" + what);
        if (r.findStatus != m.status) Fail("the field says [" + r.findStatus + "], not [" + m.status + "]" + what);
        if (moved && m.status.empty()) {
            if (cmpln(fake::App().editor.editLine.number, m.at) != 0)
                Fail("the cursor is on line " + Number(fake::App().editor.editLine.number) + ", not " + Number(m.at) + what);
            if (fake::App().editor.editCol != m.col)
                Fail("the cursor is at column " + std::to_string(fake::App().editor.editCol) + ", not " + std::to_string(m.col) + what);
        }
        if (moved && !m.status.empty() && (cmpln(fake::App().editor.editLine.number, cursorLine) != 0 || fake::App().editor.editCol != cursorCol))
            Fail("the cursor moved without a match" + what);
        if (!r.boxes.empty()) Fail("a box: " + r.boxes[0].text);
    }
    return 0;
}
