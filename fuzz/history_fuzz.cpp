// Fuzz target for the history text of File > Save history...: any host output, read by the receive
// path in reads of any size into a small pool that recycles, perhaps a line edited under the cursor,
// then the text with and without line numbers and the file saved. Each line ends once, holds at most
// 140 columns and no trailing blank; the numbered text is the plain one after increasing numbers; the
// file is the text; the line under the cursor is as edited; and where the host wrote plain lines, the
// text is the end of those lines as they came.
//
// Input: byte 0 picks the pool (5 to 8 textblocks, bits 0 and 1), the read size (bits 2 to 7: 1 to 64
// bytes, or whole blocks of 2048 for 0; bit 2 also puts the line numbers into the saved file); byte 1,
// when not 0, the number of lines to go up before the
// letter X is typed into the line there; the rest is the host's output.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/InputCodes.h"
#include "fuzz/FuzzSupport.h"
#include "store/LineRecord.h"
#include "tests/support/MemoryLink.h"
#include "tests/support/WholeFile.h"

namespace {

using fuzzsupport::Fail;

constexpr std::size_t NUMBER = 13;  // a formatted line number

std::vector<std::string> Lines(const std::string& text, const std::string& end) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size())
        lines.push_back(text.substr(from, at - from));
    if (from != text.size()) Fail("the text does not end with a line end");
    return lines;
}

// The lines plain host output makes: printable characters and line ends only, no line beyond the last
// column; false for any other output. The last line is the one being written.
bool PlainLines(const std::string& output, std::vector<std::string>& lines) {
    lines.assign(1, "");
    for (std::size_t i = 0; i < output.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(output[i]);
        if (c == '\r' && i + 1 < output.size() && output[i + 1] == '\n') continue;
        if (c == '\n') {
            lines.emplace_back();
        } else if (c >= 0x20 && c < 0x7F) {
            if (lines.back().size() == LN_EDITCOLS - 1) return false;
            lines.back() += static_cast<char>(c);
        } else {
            return false;
        }
    }
    for (std::string& l : lines) l.erase(l.find_last_not_of(' ') + 1);
    return true;
}

std::string Path() { return fuzzsupport::Get().dir + "/history.txt"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    fuzzsupport::FreshApp(5 + (data[0] & 3));
    MemoryPeer peer;
    peer.Connect(fake::App().connection);
    const std::size_t step = (data[0] >> 2) == 0 ? RX_SIZE : (data[0] >> 2);
    const std::string output(reinterpret_cast<const char*>(data + 2), size - 2);
    for (std::size_t at = 0; at < output.size(); at += step) peer.Deliver(output.substr(at, step));
    const bool edited = data[1] != 0;
    if (edited) {
        for (int i = 0; i < data[1]; ++i) fake::App().OnKeyDown(0, 0, 0, VK_UP);
        fake::App().OnKeyDown(0, 0, 0, 'X');
        fake::App().OnChar(0, 'X');
    }

    int count = 0, numberedCount = 0;
    const std::string text = fake::App().HistoryText(false, count);
    const std::string numbered = fake::App().HistoryText(true, numberedCount);
    const std::vector<std::string> lines = Lines(text, plat::LINE_END);
    const std::vector<std::string> numberedLines = Lines(numbered, plat::LINE_END);
    if (count != static_cast<int>(lines.size()) || numberedCount != count)
        Fail("the count " + std::to_string(count) + " for " + std::to_string(lines.size()) + " lines");
    if (count == 0) Fail("no line at all: the bottom line is always stored");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        const std::string where = " in line " + std::to_string(i);
        if (l.size() > LN_EDITCOLS) Fail("more than 140 columns" + where);
        if (l.find_first_of("\r\n") != std::string::npos) Fail("a line end inside a line" + where);
        if (!l.empty() && l.back() == ' ') Fail("a trailing blank" + where);
        const std::string& n = numberedLines[i];
        if (n.size() < NUMBER + 1 || n[NUMBER] != ' ' || n.substr(NUMBER + 1) != l)
            Fail("the numbered line is not the number and the line" + where);
        if (i > 0 && numberedLines[i - 1].compare(0, NUMBER, n, 0, NUMBER) >= 0)
            Fail("line numbers not increasing" + where);
    }
    // The line under the cursor is as the screen shows it (as edited, or on the bottom line as the host
    // wrote it so far), and the bottom line is the last.
    char number[NUMBER + 1] = {};
    fmtln(fake::App().editor.editLine.number, number);
    std::string columns(fake::App().editor.editLine.text, LN_EDITCOLS);
    columns.erase(columns.find_last_not_of(' ') + 1);
    bool found = false;
    for (std::size_t i = 0; i < lines.size() && !found; ++i)
        found = numberedLines[i].compare(0, NUMBER, number) == 0 && lines[i] == columns;
    if (!found) Fail("the line under the cursor is not in the text as it shows");
    if (fake::App().editor.fg_cobl && lines.back() != columns) Fail("the last line is not the bottom line");
    // Plain output: the lines as they came, of which the store may have dropped the oldest (the
    // banner, stored first, among them).
    std::vector<std::string> plain;
    if (!edited && PlainLines(output, plain)) {
        if (plain.size() > lines.size()) plain.erase(plain.begin(), plain.end() - static_cast<std::ptrdiff_t>(lines.size()));
        const std::vector<std::string> tail(lines.end() - static_cast<std::ptrdiff_t>(plain.size()), lines.end());
        if (tail != plain) Fail("the text is not the host's lines as they came");
        if (lines.size() > plain.size() + 1) Fail("lines in the text that the host did not write");
    }
    // Saved, the file is the text.
    const bool withNumbers = (data[0] & 4) != 0;
    fake::Rec().historyFileAnswers.push_back({Path(), withNumbers});
    fake::App().SaveHistory();
    if (!fake::Rec().boxes.empty()) Fail("not saved: " + fake::Rec().boxes[0].text);
    if (ReadWholeFile(Path()) != (withNumbers ? numbered : text)) Fail("the file is not the text");
    if (fake::App().passingMessage != "History saved: " + std::to_string(count) + " lines to " + Path())
        Fail("the message " + fake::App().passingMessage);
    return 0;
}
