// The application's connection over real TCP on loopback, for the tests of what the application does
// with it: the application connected to a port.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/connection_fixture.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

class NetFixture : public testing::Test {
protected:
    void SetUp() override {
        fake::App().Init();
        fake::App().hwnd = fake::MainWindow();
        fake::Rec().calls.clear();
        fake::Rec().repaints = 0;
        debugLog.level = 1;
    }
    void TearDown() override { fake::App().connection.Disconnect(); }

    // Connects to 127.0.0.1 at port and waits for the connect to be reported.
    void ConnectTo(int port) {
        fake::App().connection.hostName = "127.0.0.1";
        fake::App().connection.hostPort = port;
        ASSERT_EQ(fake::App().connection.ConnectToHost(), 1);
        ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 1; }));
    }

    bool Watched(int fd) { return fake::Rec().watched.count(fd) > 0; }

    TestHome home;
};
