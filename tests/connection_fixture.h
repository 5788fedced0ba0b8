// The connection alone, for its tests: its own settings, the fake's window and clock, a recording
// ConnectionEvents, and a host in memory (or on the loopback); no application takes part.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/DebugLog.h"
#include "base/Timers.h"
#include "net/Connection.h"
#include "tests/support/MemoryLink.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"

inline std::string Str(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

// What the connection tells, in words and in order: "title ..." (the state's title), "repaint",
// "data N" (with the bytes kept in data), "connected" or "connected again", "writable", "ending N" (with
// what still waits for the host) and "ended"; the certificate boxes asked, answered with answer after
// whileDeciding has run.
struct ToldEvents : ConnectionEvents {
    void StateChanged() override { told.push_back("title " + LinkTitle(connection->link)); }
    void Repaint() override { told.push_back("repaint"); }
    void HostData(const std::uint8_t* bytes, int n) override {
        data.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
        told.push_back("data " + std::to_string(n));
    }
    TrustChoice DecideTrust(const TrustBox& box) override {
        boxes.push_back(box);
        if (whileDeciding) whileDeciding();
        return answer;
    }
    void Connected(bool again) override { told.push_back(again ? "connected again" : "connected"); }
    void Writable() override { told.push_back("writable"); }
    void Ending() override { told.push_back("ending " + std::to_string(connection->Queued())); }
    void Ended() override { told.push_back("ended"); }

    // What was told since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(told);
        return out;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const std::string& t : told) n += t == what;
        return n;
    }

    const Connection* connection = nullptr;
    std::vector<std::string> told;
    std::string data;
    std::vector<TrustBox> boxes;
    TrustChoice answer = TrustChoice::Cancel;
    std::function<void()> whileDeciding;
};

class ConnectionTest : public testing::Test {
protected:
    ConnectionTest() {
        told.connection = &connection;
        fake::Rec().lookupsTo = &connection;
        debugLog.level = 1;
        connection.hostName = "myhost";
        connection.hostPort = 23;
    }
    ~ConnectionTest() override {
        connection.Disconnect();
        fake::Rec().lookupsTo = nullptr;
    }

    // The host in memory takes the connection.
    void ConnectInMemory() {
        peer.Connect(connection);
        told.Take();
    }
    // Connects to 127.0.0.1 at port and waits for the connect to be told.
    void ConnectTo(int port) {
        connection.hostName = "127.0.0.1";
        connection.hostPort = port;
        ASSERT_EQ(connection.ConnectToHost(), 1);
        ASSERT_TRUE(fake::PumpSocketsUntil([this] { return connection.connected == 1; }));
    }
    void Send(const std::string& bytes) {
        connection.SendBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    }
    bool Running(int timer) const { return fake::Rec().timers.count(timer) > 0; }
    bool Watched(int fd) const { return fake::Rec().watched.count(fd) > 0; }
    std::string Title() const { return LinkTitle(connection.link); }
    std::string Status() const { return LinkText(connection.link); }

    TestHome home;  // a private folder for the log and the settings, and a fresh recorder
    AppSettings settings;
    plat::WindowHandle window = fake::MainWindow();
    std::int32_t inErrorBox = 0;
    ToldEvents told;
    Connection connection{told, settings, window, inErrorBox};
    MemoryPeer peer;
};

// The data bytes the filter left over a run of reads, and the size of each read, while pumping the
// loopback until done() holds.
struct DataCapture {
    explicit DataCapture(const Connection& c) : connection(c) {}

    // One wait for notifications, keeping what a read brought.
    void Round() {
        const TelnetSession& t = connection.telnet;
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

    const Connection& connection;
    std::string data;
    std::vector<int> reads;  // raw size of each read
};
