// A connection over real TCP on loopback for the tests of the connection: bytes by value, the data the
// telnet filter leaves over a run of reads, and the application connected to a port.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "net/TelnetSession.h"
#include "base/DebugLog.h"
#include "shell/PelorinApp.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

inline std::string Str(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// The data bytes the filter left, over the reads made while pumping until done() holds.
struct DataCapture {
    std::string data;
    std::vector<int> reads;  // raw size of each read

    // One wait for notifications, keeping what a read brought.
    void Round() {
        const TelnetSession& t = fake::App().connection.telnet;
        const std::uint64_t before = t.BytesRead();
        fake::PumpSockets(50);
        if (t.BytesRead() == before) return;
        reads.push_back(t.LastRead());
        data.append(reinterpret_cast<const char*>(t.Data()), static_cast<std::size_t>(t.DataCount()));
    }

    bool PumpUntil(const std::function<bool()>& done) {
        for (int round = 0; round < 200 && !done(); ++round) Round();
        return done();
    }
};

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
