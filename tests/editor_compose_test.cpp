// Composition by scrolling: rows copied from the last composition always read as rows expanded afresh,
// whatever was written into the store, recycled or scrolled between two compositions.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/StoreCheck.h"
#include "tests/editor_fixture.h"

namespace {

using namespace editortest;
using namespace storetest;

std::string Lines(int first, int count) {
    std::string out;
    for (int n = first; n < first + count; ++n) out += "line " + std::to_string(n) + std::string(n % 50, '=') + "\r\n";
    return out;
}

// The screen as a composition that keeps nothing from before makes it.
std::string Fresh(Editor& editor) {
    for (RowSource& s : editor.composedFrom) s = RowSource{};
    editor.RefreshScreen();
    return std::string(editor.screen, sizeof editor.screen);
}

// The stored line shown in a row, by the number of the line at topLine plus rows.
std::uint64_t NumberOfRow(Editor& editor, int row) {
    LinePos p{};
    editor.findln(editor.topLine, p.idx, p.rec);
    for (int r = 0; r < row; ++r) editor.store.nextln(p.idx, p.rec);
    std::uint64_t n = 0;
    for (int k = 0; k < 6; ++k) n = n * 100 + (p.rec[k] >> 4) * 10 + (p.rec[k] & 15);
    return n;
}

struct Case {
    const char* name;
    int blocks;
    std::function<void(LoneEditor&)> between;  // what happens between two compositions
};

TEST(ComposeByScrolling, CopiedRowsReadAsFreshOnes) {
    const Case cases[] = {
            {"one more line", 250, [](LoneEditor& e) { e.Host("one more\r\n"); }},
            {"many lines in one read", 250, [](LoneEditor& e) { e.Host(Lines(100, 30)); }},
            {"a shown line rewritten with the same length", 250,
             [](LoneEditor& e) {
                 const std::uint64_t n = NumberOfRow(e.editor, 5);
                 StoreLine(e.store, n, "line " + std::to_string(n) + "XX");
             }},
            {"a shown line rewritten shorter", 250,
             [](LoneEditor& e) { StoreLine(e.store, NumberOfRow(e.editor, 3), "short"); }},
            {"a shown line deleted", 250,
             [](LoneEditor& e) {
                 const Number n = Num(NumberOfRow(e.editor, 7));
                 e.store.delln(n.data(), MODE_TERM);
             }},
            {"blocks recycled under the screen", 5, [](LoneEditor& e) { e.Host(Lines(200, 120)); }},
            {"the margin moved", 250, [](LoneEditor& e) { e.editor.leftMargin = 17; }},
            {"the screen patched", 250, [](LoneEditor& e) { e.editor.screen[5 * SCR_COLS + 3] = '#'; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoneEditor e(c.blocks);
        e.Host(Lines(1, 60));
        e.editor.RefreshScreen();
        c.between(e);
        e.editor.RefreshScreen();
        const std::string copied(e.editor.screen, sizeof e.editor.screen);
        ASSERT_EQ(CheckStore(e.store), "");
        EXPECT_EQ(copied, Fresh(e.editor));
    }
}

// However many line feeds, echoes and margin moves a read holds, it asks for one repaint, at its end.
TEST(ComposeByScrolling, EachReadAsksForOneRepaint) {
    const struct {
        const char* name;
        std::string bytes;
        int repaints;
    } reads[] = {
        {"no bytes", "", 0},
        {"one line", "one\r\n", 1},
        {"a screen and more of lines", Lines(1, 40), 1},
        {"lines past column 80 and back", std::string(100, 'x') + "\b\b\r\n" + std::string(90, 'y') + "\r\n", 1},
        {"lines that recycle blocks", Lines(100, 200), 1},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.name);
        LoneEditor e(5);
        e.Host(Lines(1, 30));
        e.events.repaints = 0;
        e.Host(r.bytes);
        EXPECT_EQ(e.events.repaints, r.repaints);
    }
}

}  // namespace
