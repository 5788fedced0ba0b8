// A session with a host on loopback for the tests of the session log, and the log's file as text.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <regex>
#include <string>

#include "shell/PelorinApp.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordingPlatform.h"
#include "tests/support/TestHome.h"
#include "tests/support/WholeFile.h"

namespace sessionlog {

// The local time as the header gives it.
inline std::string Now() {
    const std::time_t now = std::time(nullptr);
    char stamp[32] = "";
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return stamp;
}

// The text with each header line's date and time read as "YYYY-MM-DD HH:MM:SS", once each of them has
// been found to lie between from and to (local times as Now gives them).
inline std::string Masked(const std::string& text, const std::string& from, const std::string& to) {
    static const std::regex stamp("pelorin session log (\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d) ");
    std::string out;
    auto at = text.cbegin();
    for (std::smatch m; std::regex_search(at, text.cend(), m, stamp); at = m.suffix().first) {
        EXPECT_LE(from, m.str(1));
        EXPECT_LE(m.str(1), to);
        out.append(at, m[0].first);
        out += "pelorin session log YYYY-MM-DD HH:MM:SS ";
    }
    out.append(at, text.cend());
    return out;
}

class LoggedSession : public ::testing::Test {
protected:
    void SetUp() override {
        fake::App().Init();
        fake::App().hwnd = fake::MainWindow();
        listener = ListenLoopback(port);
        from = Now();
    }
    void TearDown() override {
        fake::App().connection.Disconnect();
        if (peer != NO_SOCKET) CloseSocket(peer);
        CloseSocket(listener);
    }

    // A connection to the loopback host, made and reported.
    void Connect() {
        if (peer != NO_SOCKET) CloseSocket(peer);
        fake::App().connection.hostName = "127.0.0.1";
        fake::App().connection.hostPort = port;
        ASSERT_EQ(fake::App().connection.ConnectToHost(), 1);
        ASSERT_TRUE(fake::PumpSocketsUntil([] { return fake::App().connection.connected == 1; }));
        peer = AcceptConnection(listener);
        ASSERT_NE(peer, NO_SOCKET);
    }

    // The host sends bytes, and the program reads all of them: none wait in the socket or the link.
    void Host(const std::string& bytes) {
        ASSERT_TRUE(SendAllBytes(peer, bytes));
        ASSERT_TRUE(WaitForBytes(fake::App().connection.telnet.Socket(), static_cast<int>(bytes.size())));
        ASSERT_TRUE(fake::PumpSocketsUntil(
            [] { return BytesWaiting(fake::App().connection.telnet.Socket()) == 0 && !fake::App().connection.telnet.Buffered(); }));
    }

    // File > Log to file..., answered with path ("" for Cancel).
    static void Choose(const std::string& path) {
        fake::Rec().logFileAnswers.push_back(path);
        fake::App().OnCommand(CMD_LOG_FILE);
    }

    // The file as it stands, its header times checked and masked.
    std::string File(const std::string& path) const { return Masked(ReadWholeFile(path), from, Now()); }

    std::string Header() const {
        return "pelorin session log YYYY-MM-DD HH:MM:SS 127.0.0.1 port " + std::to_string(port) + "\r\n";
    }

    static bool StopEnabled() { return fake::App().CommandEnabled(CMD_STOP_LOG); }

    TestHome home;
    int listener = NO_SOCKET;
    int port = 0;
    int peer = NO_SOCKET;
    std::string from;  // the local time when the test began
};

}  // namespace sessionlog
