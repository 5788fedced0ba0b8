// The program as a whole: the real binary's exit status after its usage box, a screenshot of the
// window after host output, and a host that floods the terminal while a modal box is open.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "qt/Desktop.h"
#include "shell/PelorinApp.h"
#include "tests/qt/DesktopHome.h"

namespace {

// Bounds both a run of the binary and the wait for the flood to be shown.
constexpr int RUN_DEADLINE_MS = 30000;

// Feeds the editor as if the bytes had come from a host, with no connection. The cast keeps bytes
// above 127 from turning negative where char is signed.
void HostWrites(const std::string& text) {
    for (char c : text) pApp->editor.OnHostChar(static_cast<unsigned char>(c));
}

// The screen is one flat array with no terminator after a row, so row r starts at r * SCR_COLS and
// the length has to be given.
std::string ScreenRow(int row) { return std::string(&pApp->editor.screen[row * SCR_COLS], SCR_COLS); }

// The real binary in a private folder, with or without a display; its output and its exit status.
struct ProgramRun {
    // Stays -1 when the program does not start, crashes or outlasts the deadline; no case expects
    // that value.
    int status = -1;
    std::string out, err;
};

ProgramRun RunProgram(const DesktopHome& home, const QStringList& args, bool display) {
    QProcess pelorin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test's own environment may name a display or a platform. All three go first, so that a
    // run without a display really has none.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
    if (display) env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PELORIN_AUTOCLOSE_BOXES", "1");
    // Puts the settings file in the home's folder, which makes the path at the end of the usage
    // text predictable.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.config));
    pelorin.setProcessEnvironment(env);
    pelorin.setWorkingDirectory(QString::fromStdString(home.dir));
    pelorin.start(PELORIN_BINARY, args);
    ProgramRun run;
    if (!pelorin.waitForFinished(RUN_DEADLINE_MS) || pelorin.exitStatus() != QProcess::NormalExit) return run;
    run.status = pelorin.exitCode();
    run.out = pelorin.readAllStandardOutput().toStdString();
    run.err = pelorin.readAllStandardError().toStdString();
    return run;
}

TEST(Program, CommandLineAnswersAndTheirExitStatus) {
    DesktopHome home;
    const std::string usageEnd = "\nSettings are read from " + home.config + "/pelorin.ini\n";
    const std::string noDisplay = "pelorin: cannot open a display: run it inside a desktop session or set DISPLAY\n";
    struct Case {
        QStringList args;
        bool display;
        int status;
        std::string out, err;  // what the output and the error output hold
    };
    // Answers that were asked for go to the output with status 0 and need no display; a bad
    // command line goes to the error output with status 1; a missing display gives status 2.
    const Case cases[] = {
        {{"--help"}, false, 0, usageEnd, ""},
        {{"-h", "somehost"}, false, 0, usageEnd, ""},
        {{"--version"}, false, 0, "Version 0.4.5.0, compiled " __DATE__, ""},
        {{"somehost", "-x"}, true, 1, "", usageEnd},
        {{"somehost", "99999"}, true, 1, "", "Port must be a number from 1 to 65535\n\npelorin - terminal emulator"},
        {{"somehost"}, false, 2, "", noDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        ProgramRun run = RunProgram(home, c.args, c.display);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
        // Searching for an empty text always succeeds, so a case that names no output needs this
        // check that there was none.
        EXPECT_TRUE(!c.out.empty() || run.out.empty()) << run.out;
        // The display message must be the whole error output, where the search above would allow
        // other text around it.
        EXPECT_TRUE(c.status != 2 || run.err == noDisplay) << run.err;
    }
}

TEST(Program, ScreenshotAfterHostOutput) {
    DesktopHome home;
    qtui::MainWindow& window = home.Start();
    HostWrites("Morlane time-sharing system, terminal 7\r\n\r\nlogin: guest\r\n");
    for (int i = 1; i <= 6; ++i) HostWrites("  " + std::to_string(i * 100) + "  PRINT \"LINE " + std::to_string(i) + "\"\r\n");
    HostWrites("ok\r\n> ");
    pApp->editor.fg_insert = 1;
    pApp->cursorBlinkOn = 1;
    pApp->editor.RefreshScreen();
    // New text enters at the bottom row and pushes the rest up: after only ten line ends the
    // prompt is already in the last row.
    EXPECT_NE(ScreenRow(SCR_ROWS - 1).find("> "), std::string::npos);
    // The window draws itself into the picture, which is saved but not compared with another.
    QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    std::string path = std::string(PELORIN_SCREENSHOT_DIR) + "/pelorin-screenshot.png";
    EXPECT_TRUE(shot.save(QString::fromStdString(path)));
}

// A local host that accepts one connection and sends many lines, then closes.
class FloodHost {
public:
    // The socket listens before the constructor returns, so the window may connect at once, even
    // before the thread reaches accept. Port 0, from the zeroed address, lets the system choose a
    // free port, and getsockname reads it back.
    FloodHost() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(listener, 1);
        socklen_t len = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        sender = std::thread([this] { Serve(); });
    }
    // The join comes first because Serve still uses the listener. Serve waits in accept until
    // someone connects, so every FloodHost needs a client.
    ~FloodHost() {
        sender.join();
        close(listener);
    }
    int port = 0;
    // Set by the sender thread and read by the window's, hence atomic. It tells that sending is
    // over, not that the text has been shown.
    std::atomic<bool> finished{false};
    // A line is 57 bytes plus the digits of its number, so 3000 lines make 181890 bytes.
    static constexpr int LINES = 3000;

private:
    void Serve() {
        int peer = accept(listener, nullptr, nullptr);
        for (int i = 0; i < LINES && peer >= 0; ++i) {
            std::string line = "flood line " + std::to_string(i) + " the quick brown fox jumps over the lazy dog\r\n";
            // Without MSG_NOSIGNAL, a connection closed by the window would raise SIGPIPE and end
            // the whole test program; with it, send fails and the loop stops.
            if (send(peer, line.data(), line.size(), MSG_NOSIGNAL) < 0) break;
        }
        std::string last = "flood done\r\n";
        if (peer >= 0) send(peer, last.data(), last.size(), MSG_NOSIGNAL);
        finished = true;
        if (peer >= 0) close(peer);
    }
    int listener = -1;
    std::thread sender;
};

TEST(Program, HostFloodingWhileTheAboutBoxIsOpen) {
    DesktopHome home;
    FloodHost host;
    qtui::MainWindow& window = home.Start("127.0.0.1 " + std::to_string(host.port));
    // The trigger returns only when the box closes, so the flood has to be checked, and the box
    // closed, from the second function.
    bool shown = WithModal([&] { window.ActionFor(CMD_ABOUT)->trigger(); },
                           [&](QWidget* modal) {
                               // The box's own loop keeps reading from the host.
                               EXPECT_TRUE(WaitFor([&] {
                                   // The line end after "flood done" moves on to the last row,
                                   // which leaves the text at the start of the row above.
                                   return host.finished && ScreenRow(SCR_ROWS - 2).find("flood done") == 0;
                               }, RUN_DEADLINE_MS));
                               qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
                           });
    EXPECT_TRUE(shown);
    EXPECT_EQ(ScreenRow(SCR_ROWS - 2).substr(0, 10), "flood done");
    EXPECT_FALSE(qtui::PostedQuit().has_value());
}

}  // namespace
