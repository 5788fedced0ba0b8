// The application connected to myhost:23 over a link in memory, on the tests' clock from 1000 ms, for
// the tests of what it sends paced: the host is the peer, and the clock runs the pace timer as it goes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "shell/PelorinApp.h"
#include "tests/support/MemoryLink.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

class PacedFixture : public testing::Test {
protected:
    void SetUp() override {
        fake::App().Init();
        fake::App().hwnd = fake::MainWindow();
        fake::App().connection.hostName = "myhost";
        fake::App().connection.hostPort = 23;
        peer.Connect(fake::App().connection);
        fake::Rec().now = 1000;
    }
    void TearDown() override { fake::App().connection.Disconnect(); }

    // The clock moves on to the moment, the pace timer running out on the way as it is due.
    static void RunTo(std::int64_t to) {
        while (fake::Rec().timers.count(TIMER_PACE) && fake::App().sending.paceTimerAt <= to) {
            fake::Rec().now = fake::App().sending.paceTimerAt;
            fake::App().OnTimer(fake::App().hwnd, TIMER_PACE);
        }
        fake::Rec().now = to;
    }

    TestHome home;
    MemoryPeer peer;
};
