// The screen as assistive technology reads it: its rows as lines of text, the cursor's offset, the
// selection, and what changed in that text from one paint to the next.
#pragma once

#include <string>

#include "shell/PelorinApp.h"

// The 24 rows joined by '\n', each without its trailing blanks (the cursor's row keeps those up to the
// cursor); one character a cell, so that offsets count cells. The caret is the offset of the cursor's
// cell; the selection the offsets [selectionStart, selectionEnd), empty when nothing is selected.
struct ScreenText {
    std::string rows[SCR_ROWS];
    std::string text;
    int caret = 0;
    int selectionStart = 0;
    int selectionEnd = 0;
    bool onBottomLine = false;  // the cursor is on the line the host writes
};

ScreenText ReadScreen(PelorinApp& app);

// The screen's name to assistive technology.
constexpr const char* SCREEN_NAME = "Screen";

// The cell of an offset (the end of a row is the cell after its last character), and back; offsets
// beyond the text are held at its ends.
Cell CellAt(const ScreenText& s, int offset);
int OffsetOf(const ScreenText& s, Cell cell);

// The status row as it is drawn, without its trailing blanks.
std::string StatusRowText(const PelorinApp& app);
// The status row as assistive technology reads it: the message whole, however short the row made it,
// then "Log" and "Insert" while they are on, each after two blanks.
std::string StatusRowReading(const PelorinApp& app);
// The columns the status row's message has while "Log" (column 61) or "Insert" (columns 67 to 72) is
// on: 0 to 59; all 80 while neither is.
constexpr std::size_t MESSAGE_COLS_BESIDE = 60;

// The change from one text to the next: `scrolled` went from the start (the rows that scrolled off the
// top, with their line ends), then, in what was left, `removed` at `at` became `inserted`.
struct TextChange {
    std::string scrolled;
    int at = 0;
    std::string removed;
    std::string inserted;
    bool Empty() const { return scrolled.empty() && removed.empty() && inserted.empty(); }
};

// The smallest change of that form: output that scrolls the screen by k rows and writes new lines at
// the bottom is a change of k rows scrolled and the new text inserted, not the whole screen again.
TextChange ChangeOf(const ScreenText& before, const ScreenText& after);

// The caret moved: to another offset, or another line came under it (a move through the history that
// keeps the cursor's row and column); the selection moved.
bool CaretMoved(const ScreenText& before, const ScreenText& after);
bool SelectionMoved(const ScreenText& before, const ScreenText& after);

// What a screen reader was shown of the screen, and what it was told of the host's output.
class ScreenNotices {
public:
    struct Notice {
        TextChange output;  // the host's output since it was last told
        bool caretMoved = false;
        bool selectionMoved = false;
    };

    // After a paint: the screen taken as text, and what to tell a reader that is listening. Output is
    // told on the bottom line only, from the text last told there, so that a move through the history
    // tells nothing and a line sent again from it is told once, as the host echoes it; output that came
    // meanwhile is told on the return. [Options] ReadNewLines=0 tells no output.
    Notice Painted(PelorinApp& app, bool listening);
    const ScreenText& Shown() const { return shown; }

private:
    ScreenText shown;
    ScreenText told;
};
