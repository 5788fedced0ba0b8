// Host output and editing keys over a long generated run on a small pool, and the addlbtm error path.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "editor/InputCodes.h"
#include "store/StoreCheck.h"
#include "tests/editor_fixture.h"

namespace {

using namespace editortest;

// Each byte through OnHostChar, then one composition.
void Host(Editor& editor, const std::string& bytes) {
    for (unsigned char c : bytes) editor.OnHostChar(c);
    editor.RefreshScreen();
}

bool Stored(TextStore& store, const std::uint8_t* number) {
    IndexEntry* idx = nullptr;
    std::uint8_t* rec = nullptr;
    return store.findln(number, MODE_TERM, idx, rec) == 1;
}

// Everything that must hold between two inputs, whatever came before.
void ExpectSound(LoneEditor& a, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(CheckStore(a.store), "");
    ASSERT_LE(a.editor.editCol, 139);
    ASSERT_LE(a.editor.hostCol, 139);
    ASSERT_GE(a.editor.leftMargin, 0);
    ASSERT_LE(a.editor.leftMargin, 60);
    ASSERT_GE(a.editor.editRowPtr - a.editor.screen, 0);
    ASSERT_LE(a.editor.editRowPtr - a.editor.screen, 23 * SCR_COLS);
    ASSERT_EQ((a.editor.editRowPtr - a.editor.screen) % SCR_COLS, 0);
    ASSERT_EQ(a.editor.bottomRow, a.editor.screen + 23 * SCR_COLS);
    ASSERT_GE(a.editor.cursorCol, 0);
    ASSERT_GE(a.editor.cursorRow, 0);
    ASSERT_LE(a.editor.cursorRow, 23);
    for (const LineBuffer* line : {&a.editor.editLine, &a.editor.hostLine}) {
        ASSERT_EQ(line->text[140], ' ');
        ASSERT_EQ(line->text[141], ' ');
        ASSERT_EQ(line->term, 0);
        ASSERT_EQ(line->zero, 0);
        ASSERT_TRUE(line->inputCol == LN_NOCOL || line->inputCol < 140) << int(line->inputCol);
        for (int c = 0; c < 140; ++c) ASSERT_NE(line->text[c], 0) << "column " << c;
    }
    for (char ch : a.editor.screen) ASSERT_NE(ch, 0);
    ASSERT_TRUE(Stored(a.store, a.editor.hostLine.number)) << "the bottom line is stored";
    ASSERT_TRUE(Stored(a.store, a.editor.topLine)) << "the top line is stored";
    if (a.editor.fg_cobl) {
        ASSERT_EQ(cmpln(a.editor.editLine.number, a.editor.hostLine.number), 0);
        ASSERT_EQ(a.editor.editRow, 23);
    }
}

// One 2048-byte batch of host output: lines of mixed length, some past 80 and 140 columns, with
// tabs, backspaces, bare carriage returns and bare line feeds.
std::string Batch(std::mt19937& rng) {
    std::string out;
    while (out.size() < 2048) {
        const unsigned kind = rng() % 10;
        const unsigned len = kind < 5 ? rng() % 60 : kind < 8 ? 60 + rng() % 100 : 150 + rng() % 80;
        for (unsigned i = 0; i < len; ++i) {
            const unsigned r = rng() % 40;
            out += r == 0 ? '\t' : r == 1 ? '\b' : r < 6 ? ' ' : static_cast<char>(33 + rng() % 94);
        }
        const unsigned end = rng() % 12;
        out += end == 0 ? "\r" : end == 1 ? "\n" : "\r\n";
    }
    out.resize(2048);
    return out;
}

// A user's key between batches: typed text, arrows, paging, Delete, Insert, Enter.
void Key(Editor& editor, std::mt19937& rng) {
    const int keys[] = {VK_UP, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_LEFT, VK_RIGHT, VK_DELETE, VK_INSERT};
    const unsigned pick = rng() % 14;
    if (pick < 9) {
        editor.LookupKey(0, 0, 0, 1, keys[pick]);
    } else if (pick < 12) {
        for (unsigned i = rng() % 30; i > 0; --i) editor.LookupKey(0, 0, 0, 0, 'a' + static_cast<int>(rng() % 26));
    } else {
        editor.LookupKey(0, 0, 0, 0, 13);
    }
}

TEST(EditorRun, LongOutputAndKeysOnASmallPoolStaySound) {
    LoneEditor e(5);
    ASSERT_EQ(e.store.nTextblocks, 5);
    ExpectSound(e, "start-up");
    std::mt19937 rng(20240611);
    for (int batch = 0; batch < 600; ++batch) {
        Host(e.editor, Batch(rng));
        ExpectSound(e, "after a batch");
        if (HasFatalFailure()) return;
        for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
            Key(e.editor, rng);
            ExpectSound(e, "after a key");
            if (HasFatalFailure()) return;
        }
    }
    EXPECT_TRUE(e.events.errors.empty()) << e.events.errors.front();
    const LineNumber banner = {0, 0, 0, 0, 0, 1};
    EXPECT_FALSE(Stored(e.store, banner)) << "the run never recycled a block";
    EXPECT_EQ(e.store.termBlockCount, 5);
    EXPECT_GE(e.store.termLineCount, 24);
}

TEST(EditorRun, NoNextLineAfterTheTopLineLeavesTopLineAlone) {
    LoneEditor e(20);
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
    Host(e.editor, lines);
    e.editor.LookupKey(0, 0, 0, 1, VK_UP);
    ASSERT_EQ(e.editor.fg_cobl, 0);
    // A top line beyond every stored line has no next line.
    const LineNumber beyond = {0x99, 0x99, 0x99, 0x99, 0x99, 0x99};
    cpyln(beyond, e.editor.topLine);
    e.editor.addlbtm();
    EXPECT_EQ(e.events.errors, std::vector<std::string>{storetest::ErrorText("addlbtm: No next line", 1744)});
    EXPECT_EQ(cmpln(e.editor.topLine, beyond), 0);
    // The next composition puts the top line back on a stored line.
    e.editor.RefreshScreen();
    EXPECT_TRUE(Stored(e.store, e.editor.topLine));
    ExpectSound(e, "after the error");
}

}  // namespace
