// The key and host-character map: the whole code-to-action table, modifiers, and inputChar.
#include <gtest/gtest.h>

#include "editor/InputCodes.h"
#include "tests/editor_fixture.h"

namespace {

using namespace editortest;

class KeyMap : public ::testing::Test {
protected:
    LoneEditor e;
};

std::map<std::uint32_t, std::int32_t> ExpectedMap() {
    std::map<std::uint32_t, std::int32_t> m;
    for (std::uint32_t c = 1; c <= 127; ++c) {
        m[0x10000 + c] = ACT_HOSTCHAR;
        m[0x11000 + c] = ACT_TYPE;
    }
    m[0x10008] = ACT_HOSTBS;
    m[0x10009] = ACT_HOSTTAB;
    m[0x1000A] = ACT_HOSTLF;
    m[0x1000D] = ACT_HOSTCR;
    m[0x11008] = ACT_LEFT;
    m[0x1100D] = ACT_ENTER;
    m[0x11121] = ACT_PGUP;
    m[0x11122] = ACT_PGDN;
    m[0x11125] = ACT_LEFT;
    m[0x11126] = ACT_UP;
    m[0x11127] = ACT_RIGHT;
    m[0x11128] = ACT_DOWN;
    m[0x1112D] = ACT_INSERT;
    m[0x1112E] = ACT_DELETE;
    m[0x11171] = ACT_DUMP;
    m[0x11172] = ACT_REFRESH;
    return m;
}

TEST_F(KeyMap, HoldsExactlyTheTableOfEveryMappedCode) {
    e.editor.BuildKeyMap();
    EXPECT_EQ(e.editor.keyMap.size(), 264u);
    EXPECT_EQ(e.editor.keyMap, ExpectedMap());
}

TEST_F(KeyMap, LookupComposesCodesAndReportsWhetherMapped) {
    struct Case {
        int shift, ctrl, alt, keyDown, code, mapped;
    };
    const Case cases[] = {
        {0, 0, 0, 1, VK_F3, 1},      // F3 key down
        {0, 0, 0, 1, 0x0D, 0},       // Enter is not a key-down entry
        {0, 0, 0, 1, 0x08, 0},       // nor is Backspace
        {0, 0, 0, 0, 13, 1},         // but typed 13 is
        {0, 0, 0, 0, 8, 1},          // and typed 8
        {0, 0, 0, 0, 27, 1},         // Escape typed
        {1, 0, 0, 1, VK_UP, 0},      // Shift makes a key unmapped
        {0, 1, 0, 1, VK_PRIOR, 0},   // Ctrl too
        {0, 0, 1, 1, VK_F2, 0},      // and Alt
        {0, 0, 1, 0, 'a', 0},        // a typed character with Alt
        {0, 0, 0, 0, 0, 0},          // typed NUL
        {0, 0, 0, 0, 200, 0},        // typed 200
        {0, 0, 0, 0, 0x141, 1},      // only the low byte counts: 'A'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " keyDown " << c.keyDown);
        EXPECT_EQ(e.editor.LookupKey(c.shift, c.ctrl, c.alt, c.keyDown, c.code), c.mapped);
        EXPECT_EQ(e.editor.inputChar, c.code & 0xFF);
    }
}

TEST_F(KeyMap, UnmappedHostCharacterKeepsItsByte) {
    e.editor.OnHostChar(0);
    EXPECT_EQ(e.editor.inputChar, 0);
    e.editor.OnHostChar(0xE9);
    EXPECT_EQ(e.editor.inputChar, 0xE9);
    EXPECT_EQ(e.editor.DispatchCode(0x100E9), 0);
    EXPECT_EQ(e.editor.DispatchCode(0x10041), 1);
}

}  // namespace
