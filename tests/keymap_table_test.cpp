// The table of host actions says for every mode and byte what the key map says for that host code.
#include <gtest/gtest.h>

#include "editor/InputCodes.h"
#include "tests/editor_fixture.h"

namespace {

using namespace editortest;

class HostActionTable : public ::testing::Test {
protected:
    LoneEditor e;
};

TEST_F(HostActionTable, AgreesWithTheKeyMapForEveryHostCode) {
    e.editor.BuildKeyMap();
    e.editor.MapKey(MODE_EDIT, 0, 0, 0, 1, 'Q', ACT_DUMP);  // a key entry of another mode changes no host byte
    for (int mode = 0; mode < HOST_MODES; ++mode) {
        for (int byte = 0; byte < 256; ++byte) {
            const auto it =
                    e.editor.keyMap.find(static_cast<std::uint32_t>(mode) << 16 | static_cast<std::uint32_t>(byte));
            const int fromMap = it == e.editor.keyMap.end() ? 0 : it->second;
            ASSERT_EQ(e.editor.hostActions[mode][byte], fromMap) << "mode " << mode << " byte " << byte;
        }
    }
    EXPECT_EQ(e.editor.hostActions[MODE_TERM]['a'], ACT_HOSTCHAR);
    EXPECT_EQ(e.editor.hostActions[MODE_TERM][10], ACT_HOSTLF);
    EXPECT_EQ(e.editor.hostActions[MODE_TERM][0], 0);
    EXPECT_EQ(e.editor.hostActions[MODE_TERM][200], 0);
}

// A host byte in a mode the table does not cover still goes by the map: unmapped, it changes nothing
// but inputChar.
TEST_F(HostActionTable, ModesBeyondTheTableGoByTheMap) {
    const int col = e.editor.editCol;
    for (int mode : {MODE_EDIT, 7, -1}) {
        e.editor.programMode = mode;
        e.editor.OnHostChar('z');
        EXPECT_EQ(e.editor.inputChar, 'z');
        EXPECT_EQ(e.editor.editCol, col) << "mode " << mode;
    }
    e.editor.programMode = MODE_TERM;
    e.editor.OnHostChar('z');
    EXPECT_EQ(e.editor.editCol, col + 1);
}

}  // namespace
