// Composition by scrolling: rows copied from the last composition always read as rows expanded afresh,
// whatever was written into the store, recycled or scrolled between two compositions.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "settings/Version.h"
#include "shell/PelorinApp.h"
#include "store/StoreCheck.h"
#include "tests/store_fixture.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

namespace {

using namespace storetest;

void Start(int blocks) {
    GetVersionString(versionString);
    theApp.settings.nTextblocks = blocks;
    theApp.Init();
}

void Host(const std::string& bytes) {
    theApp.OnHostData(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
}

std::string Lines(int first, int count) {
    std::string out;
    for (int n = first; n < first + count; ++n) out += "line " + std::to_string(n) + std::string(n % 50, '=') + "\r\n";
    return out;
}

// The screen as a composition that keeps nothing from before makes it.
std::string Fresh() {
    for (RowSource& s : theApp.composedFrom) s = RowSource{};
    theApp.RefreshScreen();
    return std::string(theApp.screen, sizeof theApp.screen);
}

// The stored line shown in a row, by the number of the line at topLine plus rows.
std::uint64_t NumberOfRow(int row) {
    LinePos p{};
    theApp.findln(theApp.topLine, p.idx, p.rec);
    for (int r = 0; r < row; ++r) theApp.store.nextln(p.idx, p.rec);
    std::uint64_t n = 0;
    for (int k = 0; k < 6; ++k) n = n * 100 + (p.rec[k] >> 4) * 10 + (p.rec[k] & 15);
    return n;
}

struct Case {
    const char* name;
    int blocks;
    std::function<void()> between;  // what happens between two compositions
};

TEST(ComposeByScrolling, CopiedRowsReadAsFreshOnes) {
    const Case cases[] = {
        {"one more line", 250, [] { Host("one more\r\n"); }},
        {"many lines in one read", 250, [] { Host(Lines(100, 30)); }},
        {"a shown line rewritten with the same length", 250,
         [] { StoreLine(theApp.store, NumberOfRow(5), "line " + std::to_string(NumberOfRow(5)) + "XX"); }},
        {"a shown line rewritten shorter", 250, [] { StoreLine(theApp.store, NumberOfRow(3), "short"); }},
        {"a shown line deleted", 250,
         [] {
             const Number n = Num(NumberOfRow(7));
             theApp.store.delln(n.data(), MODE_TERM);
         }},
        {"blocks recycled under the screen", 5, [] { Host(Lines(200, 120)); }},
        {"the margin moved", 250, [] { theApp.leftMargin = 17; }},
        {"the screen patched", 250, [] { theApp.screen[5 * SCR_COLS + 3] = '#'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHome home;
        Start(c.blocks);
        Host(Lines(1, 60));
        theApp.RefreshScreen();
        c.between();
        theApp.RefreshScreen();
        const std::string copied(theApp.screen, sizeof theApp.screen);
        ASSERT_EQ(CheckStore(theApp.store), "");
        EXPECT_EQ(copied, Fresh());
    }
}

// However many line feeds, echoes and margin moves a read holds, it asks for one repaint, at its end.
TEST(ComposeByScrolling, EachReadAsksForOneRepaint) {
    const struct {
        const char* name;
        std::string bytes;
        std::size_t repaints;
    } reads[] = {
        {"no bytes", "", 0},
        {"one line", "one\r\n", 1},
        {"a screen and more of lines", Lines(1, 40), 1},
        {"lines past column 80 and back", std::string(100, 'x') + "\b\b\r\n" + std::string(90, 'y') + "\r\n", 1},
        {"lines that recycle blocks", Lines(100, 200), 1},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        TestHome home;
        Start(5);
        Host(Lines(1, 30));
        fake::Rec().calls.clear();
        Host(r.bytes);
        EXPECT_EQ(fake::Rec().calls, std::vector<std::string>(r.repaints, "RequestRepaint"));
    }
}

}  // namespace
