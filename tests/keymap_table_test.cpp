// The table of host actions says for every mode and byte what the key map says for that host code.
#include <gtest/gtest.h>

#include "editor/InputCodes.h"
#include "shell/PelorinApp.h"
#include "tests/support/TestHome.h"

namespace {

TEST(HostActionTable, AgreesWithTheKeyMapForEveryHostCode) {
    TestHome home;
    theApp.BuildKeyMap();
    theApp.MapKey(MODE_EDIT, 0, 0, 0, 1, 'Q', ACT_DUMP);  // a key entry of another mode changes no host byte
    for (int mode = 0; mode < HOST_MODES; ++mode) {
        for (int byte = 0; byte < 256; ++byte) {
            const auto it = theApp.keyMap.find(static_cast<std::uint32_t>(mode) << 16 | static_cast<std::uint32_t>(byte));
            const int fromMap = it == theApp.keyMap.end() ? 0 : it->second;
            ASSERT_EQ(theApp.hostActions[mode][byte], fromMap) << "mode " << mode << " byte " << byte;
        }
    }
    EXPECT_EQ(theApp.hostActions[MODE_TERM]['a'], ACT_HOSTCHAR);
    EXPECT_EQ(theApp.hostActions[MODE_TERM][10], ACT_HOSTLF);
    EXPECT_EQ(theApp.hostActions[MODE_TERM][0], 0);
    EXPECT_EQ(theApp.hostActions[MODE_TERM][200], 0);
}

// A host byte in a mode the table does not cover still goes by the map: unmapped, it changes nothing
// but inputChar.
TEST(HostActionTable, ModesBeyondTheTableGoByTheMap) {
    TestHome home;
    theApp.Init();
    const int col = theApp.editCol;
    for (int mode : {MODE_EDIT, 7, -1}) {
        theApp.programMode = mode;
        theApp.OnHostChar('z');
        EXPECT_EQ(theApp.inputChar, 'z');
        EXPECT_EQ(theApp.editCol, col) << "mode " << mode;
    }
    theApp.programMode = MODE_TERM;
    theApp.OnHostChar('z');
    EXPECT_EQ(theApp.editCol, col + 1);
}

}  // namespace
