// The moves in one step (to the oldest line, to the bottom line, to a found line, to a view's top)
// leave the editor and the store exactly as the presses of Up and Down they stand for, with one
// composition's repaint request however far they go.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "editor/InputCodes.h"
#include "tests/editor_fixture.h"

namespace {

using editortest::LoneEditor;

template <typename T>
void Put(std::string& s, const T& value) {
    s.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Everything the moves may change, pointers as offsets into their own editor and store; the debug
// log, the bytes sent and the selection ends too. Not the key's own traces (the last key's byte).
std::string Whole(const LoneEditor& t) {
    const Editor& e = t.editor;
    const TextStore& s = t.store;
    const auto rec = [&](const std::uint8_t* p) { return p == nullptr ? std::int64_t{-1} : static_cast<std::int64_t>(p - s.textblocks); };
    const auto idx = [&](const IndexEntry* p) { return p == nullptr ? std::int64_t{-1} : static_cast<std::int64_t>(p - s.indexArea); };
    std::string w;
    w.append(e.screen, sizeof e.screen);
    w.append(e.composed, sizeof e.composed);
    Put(w, e.editLine);
    Put(w, e.hostLine);
    Put(w, e.topLine);
    Put(w, e.pgLimit);
    for (std::int64_t v : {std::int64_t{e.cursorCol}, std::int64_t{e.cursorRow}, std::int64_t{e.hostCol}, std::int64_t{e.editRow}, std::int64_t{e.editCol},
                   std::int64_t{e.fg_insert}, std::int64_t{e.programMode}, std::int64_t{e.fg_cobl}, std::int64_t{e.fg_blos}, std::int64_t{e.fg_dnds},
                   std::int64_t{e.pgCount}, std::int64_t{e.echoPending}, std::int64_t{e.leftMargin}, std::int64_t{e.fg_lazy},
                   static_cast<std::int64_t>(e.editRowPtr - e.screen), idx(e.scrPos.idx), rec(e.scrPos.rec),
                   idx(e.pgEditPos.idx), rec(e.pgEditPos.rec), idx(e.pgTopPos.idx), rec(e.pgTopPos.rec)})
        Put(w, v);
    Put(w, e.bottomShown.valid);
    Put(w, e.bottomShown.top);
    Put(w, e.bottomShown.bottom);
    Put(w, e.bottomShown.lineEdits);
    for (const RowSource& f : e.composedFrom) {
        Put(w, rec(f.rec));
        Put(w, f.margin);
    }
    w.append(reinterpret_cast<const char*>(s.textblocks), static_cast<std::size_t>(s.nTextblocks) * TB_SIZE);
    Put(w, s.indexArea);
    Put(w, s.blockOwner);
    for (std::int64_t v : {idx(s.termIndex), std::int64_t{s.editBlockCount}, std::int64_t{s.termBlockCount}, std::int64_t{s.termLineCount},
                   std::int64_t{s.editLineCount}, std::int64_t{s.fg_fewlines}, std::int64_t{s.lineEdits}})
        Put(w, v);
    w += t.events.log + '|' + t.events.sent + '|' + std::to_string(t.events.selectionEnds) + '|' +
         std::to_string(t.events.errors.size());
    return w;
}

void Press(LoneEditor& t, int key, int times = 1) {
    for (int i = 0; i < times; ++i) t.editor.LookupKey(0, 0, 0, 1, key);
}

// Up or Down until the cursor no longer moves (Down: or is on the bottom line).
void PressUntilStill(LoneEditor& t, int key) {
    for (;;) {
        LineNumber before;
        cpyln(t.editor.editLine.number, before);
        const int cobl = t.editor.fg_cobl;
        if (key == VK_DOWN && cobl) return;
        Press(t, key);
        if (cmpln(before, t.editor.editLine.number) == 0 && cobl == t.editor.fg_cobl) return;
    }
}

// The number of the stored line steps lines older (negative) or newer than the cursor's, the bottom
// line excluded; false when there is none.
bool LineFrom(LoneEditor& t, int steps, LineNumber number) {
    LinePos pos{};
    t.editor.findln(t.editor.editLine.number, pos.idx, pos.rec);
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
        if (!(steps < 0 ? t.store.prevln(pos.idx, pos.rec) : t.store.nextln(pos.idx, pos.rec)) || !isline(pos.rec))
            return false;
    if (!isline(pos.rec) || cmpln(pos.rec, t.editor.hostLine.number) == 0) return false;
    cpyln(pos.rec, number);
    return true;
}

void Lines(LoneEditor& t, int from, int to) {
    for (int i = from; i <= to; ++i)
        t.Host("line " + std::to_string(i) + std::string(static_cast<std::size_t>(i * 7 % 90), '.') + "\r\n");
}

struct Fixture {
    const char* what;
    int blocks;
    std::function<void(LoneEditor&)> make;
};

const Fixture FIXTURES[] = {
        {"an empty store", TB_MAXBLOCKS, [](LoneEditor&) {}},
        {"a few lines, a prompt", TB_MAXBLOCKS, [](LoneEditor& t) {
             Lines(t, 1, 4);
             t.Host("> ");
         }},
        {"a full store with a block recycled", 5, [](LoneEditor& t) {
             Lines(t, 1, 400);
             t.Host("$ ");
         }},
        {"the cursor in the middle", TB_MAXBLOCKS, [](LoneEditor& t) {
             Lines(t, 1, 80);
             Press(t, VK_UP, 40);
         }},
        {"an edited line", TB_MAXBLOCKS, [](LoneEditor& t) {
             Lines(t, 1, 80);
             Press(t, VK_UP, 5);
             for (int c : {'x', 'y'}) t.editor.LookupKey(0, 0, 0, 0, c);
         }},
        {"the bottom line scrolled right", TB_MAXBLOCKS, [](LoneEditor& t) {
             Lines(t, 1, 50);
             t.Host(std::string(100, '#'));
             Press(t, VK_UP, 2);
         }},
        {"the cursor's line recycled under it", 5, [](LoneEditor& t) {
             Lines(t, 1, 200);
             Press(t, VK_UP, 20);
             Lines(t, 201, 330);
         }},
};

struct Move {
    const char* what;
    std::function<bool(LoneEditor&)> jump;     // false: no such move from here
    std::function<void(LoneEditor&)> presses;  // what it stands for
};

const Move MOVES[] = {
        {"to the oldest line", [](LoneEditor& t) { t.editor.gofirst(); return true; },
         [](LoneEditor& t) { PressUntilStill(t, VK_UP); }},
        {"to the bottom line", [](LoneEditor& t) { t.editor.golast(); return true; },
         [](LoneEditor& t) { PressUntilStill(t, VK_DOWN); }},
        {"to a line 3 older",
         [](LoneEditor& t) {
             LineNumber n;
             return LineFrom(t, -3, n) && t.editor.goln(n);
         },
         [](LoneEditor& t) { Press(t, VK_UP, 3); }},
        {"to a line 70 older",
         [](LoneEditor& t) {
             LineNumber n;
             return LineFrom(t, -70, n) && t.editor.goln(n);
         },
         [](LoneEditor& t) { Press(t, VK_UP, 70); }},
        {"to a line 30 newer",
         [](LoneEditor& t) {
             LineNumber n;
             return LineFrom(t, 30, n) && t.editor.goln(n);
         },
         [](LoneEditor& t) { Press(t, VK_DOWN, 30); }},
        {"to a line 2 newer",
         [](LoneEditor& t) {
             LineNumber n;
             return LineFrom(t, 2, n) && t.editor.goln(n);
         },
         [](LoneEditor& t) { Press(t, VK_DOWN, 2); }},
};

TEST(EditorJump, EachMoveLeavesTheStateOfItsPresses) {
    int compared = 0;
    for (const Fixture& f : FIXTURES) {
        for (const Move& m : MOVES) {
            SCOPED_TRACE(std::string(f.what) + ", " + m.what);
            auto jumped = std::make_unique<LoneEditor>(f.blocks);
            auto pressed = std::make_unique<LoneEditor>(f.blocks);
            for (LoneEditor* t : {jumped.get(), pressed.get()}) {
                t->events.level = 1;
                f.make(*t);
                t->events.log.clear();
                t->events.repaints = 0;
            }
            const std::string before = Whole(*jumped);
            if (!m.jump(*jumped)) continue;
            m.presses(*pressed);
            ++compared;
            EXPECT_TRUE(Whole(*jumped) == Whole(*pressed)) << "log of the jump:\n"
                                                           << jumped->events.log << "log of the presses:\n"
                                                           << pressed->events.log;
            const bool moved = Whole(*jumped) != before;
            EXPECT_EQ(jumped->events.repaints, moved ? 1 : 0);
        }
    }
    EXPECT_GT(compared, 25);  // the few moves a fixture has no line for are skipped
}

// The last move of Ctrl+End is gobtm's, and its log line is there.
TEST(EditorJump, TheBottomLineComesThroughGobtm) {
    LoneEditor t;
    t.events.level = 1;
    Lines(t, 1, 50);
    t.Host(std::string(100, '#'));
    Press(t, VK_UP, 30);
    t.events.log.clear();
    EXPECT_TRUE(t.editor.golast());
    EXPECT_EQ(t.events.log, "modlm: *pLeftMargin=0, cursorPos=100\n");
    EXPECT_EQ(t.editor.fg_cobl, 1);
    EXPECT_EQ(t.editor.leftMargin, 100 - (SCR_COLS - 1));
    EXPECT_FALSE(t.editor.golast());  // on the bottom line already
}

// The view's top onto a place: the cursor keeps its row and its column, on the line of that row, its
// copy dropped; the bottom end is the bottom line.
TEST(EditorJump, AViewsTopKeepsTheCursorsRow) {
    LoneEditor t;
    Lines(t, 1, 200);
    t.Host("> ");
    Press(t, VK_UP, 5);  // row 18, column 2
    t.editor.LookupKey(0, 0, 0, 0, 'z');
    ASSERT_EQ(t.editor.editRow, 18);
    ASSERT_EQ(t.editor.editCol, 3);
    t.events.repaints = 0;
    EXPECT_TRUE(t.editor.goview(10));
    EXPECT_EQ(t.events.repaints, 1);
    EXPECT_EQ(t.editor.topplace(), 10);
    EXPECT_EQ(t.editor.editRow, 18);
    EXPECT_EQ(t.editor.editCol, 3);
    EXPECT_EQ(t.editor.cursorRow, 18);
    // The banner is place 0; line n is place n: the cursor is on line 28, as stored.
    EXPECT_EQ(std::string(t.editor.editLine.text, 8), "line 28.");
    EXPECT_EQ(t.Row(18).substr(0, 8), "line 28.");
    EXPECT_EQ(t.store.lineplace(t.editor.editLine.number, MODE_TERM), 28);
    EXPECT_FALSE(t.editor.goview(10));  // there already
    // From the bottom line the cursor leaves it as Up does: the bottom line keeps what was typed.
    EXPECT_TRUE(t.editor.goview(t.store.termLineCount));
    EXPECT_EQ(t.editor.fg_cobl, 1);
    EXPECT_EQ(t.editor.topplace(), t.store.termLineCount - SCR_ROWS);
    EXPECT_TRUE(t.editor.goview(0));
    EXPECT_EQ(t.editor.fg_cobl, 0);
    EXPECT_EQ(t.editor.topplace(), 0);
    EXPECT_EQ(std::string(t.editor.editLine.text, 8), "line 23.");
    EXPECT_EQ(std::string(t.editor.hostLine.text, 2), "> ");
}

}  // namespace
