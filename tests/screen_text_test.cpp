// The screen as a screen reader reads it: rows as lines, the cursor's offset, the selection, and the
// change from one paint to the next, with only the host's new output told.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"
#include "shell/ScreenText.h"
#include "tests/support/PairedHost.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// The fake's cell: 8 x 16 pixels, the grid 5 pixels from the left and 8 from the top.
int X(int col) { return 5 + col * 8 + 3; }
int Y(int row) { return 8 + row * 16 + 7; }

void HostWrites(const std::string& text) {
    fake::App().editor.OnHostData(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
    fake::App().editor.RefreshScreen();
}

void Press(int vk, int times = 1) {
    for (int i = 0; i < times; ++i) fake::App().OnKeyDown(0, 0, 0, vk);
}

// The text a change leaves: the old text without what scrolled, the replacement made.
std::string Applied(const std::string& before, const TextChange& change) {
    EXPECT_EQ(before.substr(0, change.scrolled.size()), change.scrolled);
    std::string text = before.substr(change.scrolled.size());
    EXPECT_EQ(text.substr(static_cast<std::size_t>(change.at), change.removed.size()), change.removed);
    return text.replace(static_cast<std::size_t>(change.at), change.removed.size(), change.inserted);
}

const std::string LONG = "L" + std::string(88, '-') + "END OF IT";  // 98 columns

class ScreenTextTest : public testing::Test {
protected:
    void SetUp() override {
        fake::App().Init();
        fake::App().OnCreate(fake::MainWindow());
        fake::App().OnPaint(fake::MainWindow());
    }

    TestHome home;
};

TEST_F(ScreenTextTest, RowsCaretAndSelection) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string row22, row23;  // the last two rows
        int caretRow, caretCol;
        int selectionFrom, selectionTo;  // offsets in row 22; equal: none
        bool onBottomLine;
    };
    const Case cases[] = {
        {"a prompt: the cursor's row keeps its blanks up to the cursor",
         [] { HostWrites("Welcome\r\n> "); }, "Welcome", "> ", 23, 2, 0, 0, true},
        {"a line past column 80 shows its first 80 columns",
         [] { HostWrites(LONG + "\r\n> "); }, LONG.substr(0, 80), "> ", 23, 2, 0, 0, true},
        {"the cursor on a history line", [] { HostWrites("one\r\ntwo\r\n"); Press(VK_UP); },
         "two", "", 22, 0, 0, 0, false},
        {"a selection of cells", [] {
             HostWrites("alpha beta\r\n> ");
             fake::App().OnMouseDown(X(6), Y(22), 1);
             fake::App().OnMouseMove(X(9), Y(22));
             fake::App().OnMouseUp(X(9), Y(22));
         }, "alpha beta", "> ", 23, 2, 6, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.make();
        const ScreenText s = ReadScreen(fake::App());
        EXPECT_EQ(s.rows[22], c.row22);
        EXPECT_EQ(s.rows[23], c.row23);
        std::string text;
        int rowStart[SCR_ROWS];
        for (int r = 0; r < SCR_ROWS; ++r) {
            rowStart[r] = static_cast<int>(text.size());
            text += s.rows[r] + (r + 1 < SCR_ROWS ? "\n" : "");
        }
        EXPECT_EQ(s.text, text);
        EXPECT_EQ(s.caret, rowStart[c.caretRow] + c.caretCol);
        EXPECT_EQ(s.selectionEnd - s.selectionStart, c.selectionTo - c.selectionFrom);
        if (c.selectionTo > c.selectionFrom) {
            EXPECT_EQ(s.selectionStart, rowStart[22] + c.selectionFrom);
        }
        EXPECT_EQ(s.onBottomLine, c.onBottomLine);
    }
}

// Past column 80 the row says what the visible columns hold, and the caret stays on the cursor's cell.
TEST_F(ScreenTextTest, ARowScrolledSidewaysSaysItsVisibleColumns) {
    HostWrites(LONG + "\r\n> ");
    Press(VK_UP);
    fake::App().OnCommand(CMD_LINE_END);
    const ScreenText s = ReadScreen(fake::App());
    ASSERT_GT(fake::App().editor.leftMargin, 0);
    EXPECT_EQ(s.rows[22], LONG.substr(static_cast<std::size_t>(fake::App().editor.leftMargin)));
    EXPECT_EQ(s.text.substr(static_cast<std::size_t>(s.caret - fake::App().editor.cursorCol), 3),
              s.rows[22].substr(0, 3));
}

TEST_F(ScreenTextTest, TheChangeCarriesOnlyWhatIsNew) {
    struct Case {
        const char* what;
        std::string first, then;  // host output before and after the first text was taken
        std::string inserted;
        bool scrolls;
    };
    const Case cases[] = {
        {"an echoed character", "> ", "L", "L", false},
        {"a new host line under the prompt", "> ", "LIST\r\n   10 PRINT\r\n> ", "LIST\n   10 PRINT\n> ", true},
        {"the end of a line begun before", "count: 1", "2\r\n> ", "2\n> ", true},
    };
    auto changeOf = [this](const std::string& first, const std::string& then) {
        SetUp();
        for (int i = 0; i < 30; ++i) HostWrites("old " + std::to_string(i) + "\r\n");
        HostWrites(first);
        const ScreenText before = ReadScreen(fake::App());
        HostWrites(then);
        const ScreenText after = ReadScreen(fake::App());
        const TextChange change = ChangeOf(before, after);
        EXPECT_EQ(Applied(before.text, change), after.text);
        return change;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TextChange change = changeOf(c.first, c.then);
        EXPECT_EQ(!change.scrolled.empty(), c.scrolls);
        EXPECT_EQ(change.inserted, c.inserted);
        EXPECT_EQ(change.removed, "");
    }
    // A flood of more than a screen: the new lines that are on the screen, whole, and none of the old.
    std::string flood;
    for (int i = 0; i < 30; ++i) flood += "new " + std::to_string(i) + "\r\n";
    const TextChange change = changeOf("> ", flood);
    EXPECT_EQ(change.inserted.find("old"), std::string::npos);
    EXPECT_EQ(change.inserted.substr(0, 6), "new 7\n");
    EXPECT_NE(change.inserted.find("\nnew 29"), std::string::npos);
}

// Output is told from the bottom line only: a move through the history tells the caret's move and no
// text; output that came meanwhile is told on the return; with reading off, no output at all.
TEST_F(ScreenTextTest, ThePaintsTellTheHostsOutputAndTheCaretsMoves) {
    for (int i = 0; i < 40; ++i) HostWrites("line " + std::to_string(i) + "\r\n");
    HostWrites("> ");
    ScreenNotices notices;
    EXPECT_NE(notices.Painted(fake::App(), true).output.inserted.find("line 39\n> "), std::string::npos);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string told;                // the output told
        std::optional<bool> caretMoved;  // none where the offsets move with the rows above
    };
    const Step steps[] = {
            {"nothing new", [] {}, "", false},
            {"Page Up", [] { Press(VK_PRIOR); }, "", true},
            {"output while in the history", [] { HostWrites("away\r\n> "); }, "", std::nullopt},
            {"back to the bottom line: what came meanwhile", [] { fake::App().OnCommand(CMD_BOTTOM_LINE); }, "away\n> ",
             true},
            {"output on the bottom line", [] { HostWrites("more\r\n> "); }, "more\n> ", std::nullopt},
            {"reading off: the text is current, nothing is told",
             [] {
                 fake::App().settings.readNewLines = false;
                 HostWrites("quiet\r\n> ");
             },
             "", std::nullopt},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        const ScreenNotices::Notice notice = notices.Painted(fake::App(), true);
        EXPECT_EQ(notice.output.inserted, step.told);
        EXPECT_EQ(step.caretMoved.value_or(notice.caretMoved), notice.caretMoved);
        EXPECT_EQ(notices.Shown().text, ReadScreen(fake::App()).text);
    }
}

// A line edited in the history and sent again is told once, as the host echoes it.
TEST_F(ScreenTextTest, ALineSentAgainIsToldOnce) {
    PairedHost host;
    ASSERT_TRUE(host.made);
    HostWrites("10 PRINT\r\n> ");
    ScreenNotices notices;
    notices.Painted(fake::App(), true);
    Press(VK_UP);
    EXPECT_TRUE(notices.Painted(fake::App(), true).output.Empty());
    fake::App().OnChar(0, 'X');
    EXPECT_TRUE(notices.Painted(fake::App(), true).output.Empty());
    fake::App().OnKeyDown(0, 0, 0, 0x0D);  // Enter
    fake::App().OnChar(0, 13);
    ASSERT_TRUE(fake::App().editor.fg_cobl);
    EXPECT_TRUE(notices.Painted(fake::App(), true).output.Empty());
    HostWrites("X0 PRINT\r\n> ");
    EXPECT_EQ(notices.Painted(fake::App(), true).output.inserted, "X0 PRINT\n> ");
}

TEST_F(ScreenTextTest, ReadNewLinesIsOnUnlessTheSettingsTurnItOff) {
    EXPECT_TRUE(AppSettings().readNewLines);
    home.WriteSettings("[Options]\nReadNewLines=0\n");
    AppSettings read;
    read.ReadSettings();
    EXPECT_FALSE(read.readNewLines);
}

}  // namespace
