// A session of the real main window with a host on loopback, connected through the window's socket
// notices, for the tests of the Windows layer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/win32/WinHome.h"

class WinSession : public ::testing::Test {
protected:
    void SetUp() override {
        listener = ListenLoopback(port);
        window = home.Start("127.0.0.1 " + std::to_string(port));
        peer = AcceptConnection(listener);
        ASSERT_NE(peer, NO_SOCKET);
        ASSERT_TRUE(PumpUntil([] { return pApp->connection.connected == 1; }));
    }
    void TearDown() override {
        if (peer != NO_SOCKET) CloseSocket(peer);
        CloseSocket(listener);
    }

    WinHome home;
    HWND window = nullptr;
    int port = 0;
    int listener = NO_SOCKET;
    int peer = NO_SOCKET;
};
