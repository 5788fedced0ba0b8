// The window's drain of the host's socket: the link reads its socket in large pieces, so bytes wait in
// it with the socket empty and no FD_READ to come; a host's last bytes are all shown at once and all
// before its close. (What the link holds when reads held for unread replies resume: replybound_test.)
#include <gtest/gtest.h>

#include <string>

#include "shell/PelorinApp.h"
#include "tests/support/LastBytes.h"
#include "tests/support/Loopback.h"
#include "tests/win32/WinSession.h"

namespace {

constexpr int DEADLINE_MS = 10000;

bool AllShown() { return LastBytesShown(pApp->editor.screen, sizeof pApp->editor.screen); }

using WinReads = WinSession;

TEST_F(WinReads, AHostsLastBytesAreAllShownAtOnce) {
    ASSERT_TRUE(SendAllBytes(peer, LastBytes()));
    EXPECT_TRUE(PumpUntil(AllShown, DEADLINE_MS));
    EXPECT_EQ(pApp->connection.connected, 1);
}

TEST_F(WinReads, AHostsLastBytesAreAllShownBeforeItsClose) {
    ASSERT_TRUE(SendAllBytes(peer, LastBytes()));
    CloseSocket(peer);
    peer = NO_SOCKET;
    ASSERT_TRUE(PumpUntil([] { return pApp->connection.link.state == LinkState::Closed; }, DEADLINE_MS)) << LinkText(pApp->connection.link);
    EXPECT_TRUE(AllShown()) << "nothing is read after the close";
}

}  // namespace
