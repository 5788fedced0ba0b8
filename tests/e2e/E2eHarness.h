// The end-to-end harness: real host processes, a recording relay, keys through the main window, the screen.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <Qt>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "qt/MainWindow.h"
#include "tests/qt/DesktopHome.h"

namespace e2e {

constexpr int REPLY_MS = 5000;       // a host's answer to one command
constexpr int MACRO_WAIT_MS = 10000; // the first macro tick comes 2500 ms after the window
constexpr int FLOOD_MS = 30000;      // a host that sends thousands of lines

constexpr unsigned BLACK = 0x000000;
constexpr unsigned GREY_BRUSH = 0x808080;  // the margins while not connected
constexpr unsigned GREY_CELL = 0x7F7F7F;   // behind the characters while not connected

// pelorin-demohost as a process of its own on a free port; killed when the object goes.
class DemoHostProcess {
public:
    DemoHostProcess();  // port stays 0 when the host did not come up
    ~DemoHostProcess();
    DemoHostProcess(const DemoHostProcess&) = delete;
    DemoHostProcess& operator=(const DemoHostProcess&) = delete;

    void Freeze();   // SIGSTOP: the host reads and sends nothing more
    void KillNow();  // SIGKILL: the host disappears without a word
    int port = 0;

private:
    QProcess process;
};

// BusyBox telnetd with a shell, on a free port; killed when the object goes.
class TelnetdProcess {
public:
    static std::string Binary();  // a busybox with the telnetd applet, or empty
    explicit TelnetdProcess(const std::string& busybox);
    ~TelnetdProcess();
    TelnetdProcess(const TelnetdProcess&) = delete;
    TelnetdProcess& operator=(const TelnetdProcess&) = delete;

    bool WaitListening();  // true once the port accepts connections, within a few seconds
    int port = 0;

private:
    QProcess process;
};

// Passes one connection through to a target port on the loopback and keeps what the client sent. A
// throttled relay takes the target's output a small piece at a time, so that the target is still
// sending when a test ends it; when the target closes, the relay closes the client's connection.
class Relay {
public:
    enum Pace { FULL_SPEED, THROTTLED };
    explicit Relay(int target, Pace pace = FULL_SPEED);
    ~Relay();
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    std::string FromClient();  // what the client sent and the relay has passed on
    // What the client sent after the first `from` bytes, once it reaches `size` bytes (or the deadline).
    std::string SentSince(std::size_t from, std::size_t size);
    int port = 0;

private:
    void Run(int target);
    void Pass(int client, int server);

    Pace pace;
    int listener = -1;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::string fromClient;
    std::thread thread;
};

// The screen as the logic holds it.
std::string Row(int row);       // 80 characters
std::string RowText(int row);   // without trailing blanks
int FindRow(const std::string& text);  // first row whose text is exactly `text`, or -1
bool WaitForRow(const std::string& text, int deadlineMs = REPLY_MS);
// Every line of the terminal store in order, without trailing blanks.
std::vector<std::string> StoredLines();
int CountStored(const std::string& text);

// Keys as a US keyboard gives them, to the window's client area.
void Type(qtui::MainWindow& window, const std::string& text);
void Press(qtui::MainWindow& window, Qt::Key key, int times = 1);

// One pixel of a fresh grab of the client area, as 0x00BBGGRR.
unsigned Pixel(qtui::MainWindow& window, int x, int y);
// The pixel in the middle of a character cell.
unsigned CellPixel(qtui::MainWindow& window, int row, int col);

// One test against a fresh demo host, with the program started in a home of its own.
class DemoSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with "127.0.0.1 port" and what follows, and waits for the host's prompt.
    qtui::MainWindow& Start(int port, const std::string& more = "");
    // Types a command and Enter; true once its echo is stored and the next prompt stands on the bottom row.
    bool Command(const std::string& text, int deadlineMs = REPLY_MS);

    DesktopHome home;
    DemoHostProcess host;
};

}  // namespace e2e
