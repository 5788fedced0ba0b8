// Host output and editing keys over a long generated run on a small pool, and the addlbtm error path.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "editor/InputCodes.h"
#include "settings/Version.h"
#include "shell/PelorinApp.h"
#include "store/StoreCheck.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

// Start-up as the program runs it, but with the pool size chosen here rather than read from a file.
void StartWithPool(int blocks) {
    GetVersionString(versionString);
    theApp.settings.nTextblocks = blocks;
    theApp.ResetEditorFlags();
    theApp.BuildKeyMap();
    theApp.InitEditor();
}

void Host(const std::string& bytes) {
    for (unsigned char c : bytes) theApp.OnHostChar(c);
    theApp.RefreshScreen();
}

bool Stored(const std::uint8_t* number) {
    IndexEntry* idx = nullptr;
    std::uint8_t* rec = nullptr;
    return theApp.store.findln(number, MODE_TERM, idx, rec) == 1;
}

// Everything that must hold between two inputs, whatever came before.
void ExpectSound(const char* when) {
    SCOPED_TRACE(when);
    PelorinApp& a = theApp;
    ASSERT_EQ(CheckStore(a.store), "");
    ASSERT_LE(a.editCol, 139);
    ASSERT_LE(a.hostCol, 139);
    ASSERT_GE(a.leftMargin, 0);
    ASSERT_LE(a.leftMargin, 60);
    ASSERT_GE(a.editRowPtr - a.screen, 0);
    ASSERT_LE(a.editRowPtr - a.screen, 23 * SCR_COLS);
    ASSERT_EQ((a.editRowPtr - a.screen) % SCR_COLS, 0);
    ASSERT_EQ(a.bottomRow, a.screen + 23 * SCR_COLS);
    ASSERT_GE(a.cursorCol, 0);
    ASSERT_GE(a.cursorRow, 0);
    ASSERT_LE(a.cursorRow, 23);
    for (const LineBuffer* line : {&a.editLine, &a.hostLine}) {
        ASSERT_EQ(line->text[140], ' ');
        ASSERT_EQ(line->text[141], ' ');
        ASSERT_EQ(line->term, 0);
        ASSERT_EQ(line->zero, 0);
        ASSERT_TRUE(line->inputCol == LN_NOCOL || line->inputCol < 140) << int(line->inputCol);
        for (int c = 0; c < 140; ++c) ASSERT_NE(line->text[c], 0) << "column " << c;
    }
    for (char ch : a.screen) ASSERT_NE(ch, 0);
    ASSERT_TRUE(Stored(a.hostLine.number)) << "the bottom line is stored";
    ASSERT_TRUE(Stored(a.topLine)) << "the top line is stored";
    if (a.fg_cobl) {
        ASSERT_EQ(cmpln(a.editLine.number, a.hostLine.number), 0);
        ASSERT_EQ(a.editRow, 23);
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
void Key(std::mt19937& rng) {
    const int keys[] = {VK_UP, VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_LEFT, VK_RIGHT, VK_DELETE, VK_INSERT};
    const unsigned pick = rng() % 14;
    if (pick < 9) {
        theApp.LookupKey(0, 0, 0, 1, keys[pick]);
    } else if (pick < 12) {
        for (unsigned i = rng() % 30; i > 0; --i)
            theApp.LookupKey(0, 0, 0, 0, 'a' + static_cast<int>(rng() % 26));
    } else {
        theApp.LookupKey(0, 0, 0, 0, 13);
    }
}

TEST(EditorRun, LongOutputAndKeysOnASmallPoolStaySound) {
    TestHome home;
    StartWithPool(5);
    ASSERT_EQ(theApp.store.nTextblocks, 5);
    ExpectSound("start-up");
    std::mt19937 rng(20240611);
    for (int batch = 0; batch < 600; ++batch) {
        Host(Batch(rng));
        ExpectSound("after a batch");
        if (HasFatalFailure()) return;
        for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
            Key(rng);
            ExpectSound("after a key");
            if (HasFatalFailure()) return;
        }
        fake::Rec().calls.clear();
    }
    EXPECT_TRUE(fake::Rec().boxes.empty()) << fake::Rec().boxes.front().text;
    const LineNumber banner = {0, 0, 0, 0, 0, 1};
    EXPECT_FALSE(Stored(banner)) << "the run never recycled a block";
    EXPECT_EQ(theApp.store.termBlockCount, 5);
    EXPECT_GE(theApp.store.termLineCount, 24);
}

TEST(EditorRun, NoNextLineAfterTheTopLineLeavesTopLineAlone) {
    TestHome home;
    StartWithPool(20);
    std::string lines;
    for (int i = 0; i < 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
    Host(lines);
    theApp.LookupKey(0, 0, 0, 1, VK_UP);
    ASSERT_EQ(theApp.fg_cobl, 0);
    // A top line beyond every stored line has no next line.
    const LineNumber beyond = {0x99, 0x99, 0x99, 0x99, 0x99, 0x99};
    cpyln(beyond, theApp.topLine);
    theApp.addlbtm();
    ASSERT_EQ(fake::Rec().boxes.size(), 1u);
    EXPECT_NE(fake::Rec().boxes[0].text.find("addlbtm: No next line"), std::string::npos);
    EXPECT_NE(fake::Rec().boxes[0].text.find("in PelorinApp at line 1744"), std::string::npos);
    EXPECT_EQ(cmpln(theApp.topLine, beyond), 0);
    // The next composition puts the top line back on a stored line.
    theApp.RefreshScreen();
    EXPECT_TRUE(Stored(theApp.topLine));
    ExpectSound("after the error");
}

}  // namespace
