// Moves through the history in one step: to a stored line, to the oldest line, to the bottom line and
// to a view's top line. Each leaves the state that as many presses of Up or Down would leave, with one
// composition and one repaint request whatever the distance.
#include "editor/Editor.h"
#include "store/BlockWalk.h"

namespace {

constexpr int BOTTOM = SCR_ROWS - 1;

// Whether the walk of at most steps lines from pos (back when older) meets the line numbered target.
bool within(TextStore& store, LinePos pos, const std::uint8_t* target, int steps, bool older) {
    for (int i = 0; i < steps; ++i) {
        if (!(older ? store.prevln(pos.idx, pos.rec) : store.nextln(pos.idx, pos.rec)) || !isline(pos.rec))
            return false;
        if (cmpln(pos.rec, target) == 0) return true;
    }
    return false;
}

}  // namespace

// One repaint request for all the move asked for.
template <typename Move>
bool Editor::inonestep(Move move) {
    const bool held = repaintHeld;
    repaintHeld = true;
    const bool moved = move();
    repaintHeld = held;
    if (moved) Repaint();
    return moved;
}

// Where the line under the cursor has left the store (a block recycled under it), the first press
// takes it onto a stored line, as it would.
bool Editor::onstored(LinePos& pos, bool older) {
    if (findln(editLine.number, pos.idx, pos.rec)) return true;
    if (pos.rec == nullptr) return false;
    if (older) kbup();
    else kbdown();
    return findln(editLine.number, pos.idx, pos.rec) == 1;
}

// Up presses leave the rows as they are until the cursor reaches row 0, and from then on each makes
// its line the top line: the target is the top line when it lies more lines above than the cursor's
// row. Down presses likewise scroll once the cursor is on row 23: the top line is then the line 23
// above the target. Either way the copy under the cursor is dropped and its column kept.
bool Editor::stepln(const std::uint8_t* target) {
    const bool older = cmpln(target, editLine.number) < 0;
    if (older && fg_cobl) {
        if (store.termLineCount <= 1) return false;
        fg_cobl = 0;
        putbtm();
    }
    if (fg_cobl) return false;  // nothing is newer than the bottom line but the bottom line
    LinePos pos{};
    if (!onstored(pos, older)) return true;
    if (cmpln(editLine.number, target) == 0 || fg_cobl) return true;
    LinePos to{};
    if (!findln(target, to.idx, to.rec)) return true;
    const bool scrolls = !within(store, pos, target, older ? editRow : BOTTOM - editRow, older);
    loadln(to.rec);
    if (scrolls && older) {
        cpyln(target, topLine);
    } else if (scrolls) {
        LinePos top = to;
        for (int i = 0; i < BOTTOM && store.prevln(top.idx, top.rec); ++i) {}
        cpyln(top.rec, topLine);
    }
    RefreshScreen();
    return true;
}

bool Editor::goln(const std::uint8_t* target) {
    if (cmpln(target, editLine.number) == 0) return false;
    return inonestep([&] { return stepln(target); });
}

// Up until the cursor stops: onto the oldest line.
bool Editor::gofirst() {
    LinePos first{};
    lineat(0, first);
    if (!isline(first.rec) || cmpln(first.rec, editLine.number) == 0) return false;
    LineNumber target;
    cpyln(first.rec, target);
    return inonestep([&] { return stepln(target); });
}

// Down until the bottom line: the presses end in gobtm, the one before it having loaded the last
// stored line (when the cursor was above it).
bool Editor::golast() {
    if (fg_cobl) return false;
    return inonestep([&] {
        LinePos pos{};
        if (!onstored(pos, false)) return false;
        if (fg_cobl) return true;
        LinePos last = pos;
        if (store.nextln(last.idx, last.rec) && isline(last.rec) && cmpln(last.rec, hostLine.number) != 0) {
            LinePos bottom{};
            findln(hostLine.number, bottom.idx, bottom.rec);
            if (isline(bottom.rec) && store.prevln(bottom.idx, bottom.rec)) loadln(bottom.rec);
        }
        gobtm();
        return true;
    });
}

// The view's top onto the line at place, the cursor on the line of its row there; the last view (or
// any place past it) is the bottom line's.
bool Editor::goview(int place) {
    const int lastTop = store.termLineCount - SCR_ROWS;
    if (lastTop <= 0 || place >= lastTop) return golast();
    if (place < 0) place = 0;
    LinePos top{};
    lineat(place, top);
    if (!isline(top.rec)) return false;
    LinePos line = top;
    for (int i = 0; i < editRow && store.nextln(line.idx, line.rec); ++i) {}
    if (!isline(line.rec) || cmpln(line.rec, hostLine.number) == 0) return golast();
    if (cmpln(top.rec, topLine) == 0 && cmpln(line.rec, editLine.number) == 0) return false;
    return inonestep([&] {
        if (fg_cobl) {
            fg_cobl = 0;
            putbtm();
        }
        cpyln(top.rec, topLine);
        loadln(line.rec);
        RefreshScreen();
        return true;
    });
}

int Editor::topplace() { return store.lineplace(topLine, programMode); }

void Editor::lineat(int place, LinePos& pos) { store.lineat(place, programMode, pos.idx, pos.rec); }
