// The end-to-end harness: real host processes, a recording relay, keys through the main window, the screen.
#include "tests/e2e/E2eHarness.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "shell/PelorinApp.h"
#include "store/LineRecord.h"

namespace e2e {

namespace {

constexpr int START_MS = 5000;
constexpr int STOP_MS = 5000;
// The relay's waits also last this long, so its thread looks at `stop` about ten times a second.
// With RELAY_CONNECT_TRIES pauses of 100 ms, a target that refuses is retried for about ten
// seconds.
constexpr int POLL_MS = 100;
constexpr int RELAY_CONNECT_TRIES = 100;
constexpr int THROTTLED_BUFFER = 4096;  // the kernel's receive buffer towards the target
// 256 bytes and then a 2 ms pause let through at most about 128,000 bytes a second.
constexpr std::size_t THROTTLED_PIECE = 256;
constexpr int THROTTLED_PAUSE_MS = 2;

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    return a;
}

// A listening socket on 127.0.0.1; stores the port it got.
int ListenOn(int& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel pick a free port; getsockname then overwrites `a` with the one it
    // picked. On failure `port` keeps its old value.
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ADD_FAILURE() << "cannot listen on the loopback: " << std::strerror(errno);
        if (fd >= 0) close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// A port nobody listens on right now.
int FreePort() {
    int port = 0;
    int fd = ListenOn(port);
    if (fd >= 0) close(fd);
    return port;
}

// Whether /proc/net/tcp shows a socket listening on 127.0.0.1:port.
bool ListeningInProc(int port) {
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::ifstream in("/proc/net/tcp");
    std::string slot, address, remote, state;
    std::string rest;
    std::getline(in, rest);  // the heading
    while (in >> slot >> address >> remote >> state) {
        if (address == local && state == "0A") return true;
        // Drops the remaining columns, so that the next read starts at a slot again.
        std::getline(in, rest);
    }
    return false;
}

// SIGKILL also ends a process that SIGSTOP has halted, so KillNow works after Freeze. A second
// call, as from the destructor after KillNow, returns at once.
void StopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.kill();
    process.waitForFinished(STOP_MS);
}

}  // namespace

// The host picks its own port and names it in its first output line. Each early return leaves
// `port` at 0, which DemoSession::SetUp checks.
DemoHostProcess::DemoHostProcess() {
    // Only stderr is passed on to the test's own; stdout has to stay readable here for the line
    // with the port.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(PELORIN_DEMOHOST), {QStringLiteral("--port"), QStringLiteral("0")});
    if (!process.waitForStarted(START_MS)) {
        ADD_FAILURE() << "pelorin-demohost did not start: " << process.errorString().toStdString();
        return;
    }
    // Output may arrive in pieces, so the loop waits for a whole line, not just for some bytes.
    // After the deadline an empty or partial line fails the match below.
    QElapsedTimer clock;
    clock.start();
    while (!process.canReadLine() && clock.elapsed() < START_MS) process.waitForReadyRead(POLL_MS);
    const QString first = QString::fromLatin1(process.readLine()).trimmed();
    QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^pelorin-demohost listening on 127\\.0\\.0\\.1 port (\\d+)$")).match(first);
    if (!m.hasMatch()) {
        ADD_FAILURE() << "unexpected first line of pelorin-demohost: " << first.toStdString();
        return;
    }
    port = m.captured(1).toInt();
}

DemoHostProcess::~DemoHostProcess() { StopProcess(process); }

void DemoHostProcess::KillNow() { StopProcess(process); }

void DemoHostProcess::Freeze() {
    // Without a running process processId() is 0, and kill(0, ...) would stop the test's own
    // process group.
    if (process.state() != QProcess::NotRunning) kill(static_cast<pid_t>(process.processId()), SIGSTOP);
}

std::string TelnetdProcess::Binary() {
    for (const char* path : {"/bin/busybox", "/usr/bin/busybox"}) {
        if (access(path, X_OK) != 0) continue;
        QProcess list;
        list.start(QString::fromLatin1(path), {QStringLiteral("--list")});
        if (!list.waitForFinished(START_MS)) continue;
        // The list is split into lines so that only an applet with exactly this name counts.
        if (QString::fromLatin1(list.readAllStandardOutput()).split('\n').contains(QStringLiteral("telnetd")))
            return path;
    }
    return "";
}

// The port is chosen beforehand and handed over with -p. -F keeps telnetd in the foreground: a
// daemon would detach, and `process` would no longer stand for it. -l runs the shell directly in
// place of a login.
TelnetdProcess::TelnetdProcess(const std::string& busybox) : port(FreePort()) {
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QString::fromStdString(busybox),
                  {QStringLiteral("telnetd"), QStringLiteral("-F"), QStringLiteral("-p"), QString::number(port),
                   QStringLiteral("-b"), QStringLiteral("127.0.0.1"), QStringLiteral("-l"), QStringLiteral("/bin/sh")});
    if (!process.waitForStarted(START_MS))
        ADD_FAILURE() << "busybox telnetd did not start: " << process.errorString().toStdString();
}

TelnetdProcess::~TelnetdProcess() { StopProcess(process); }

bool TelnetdProcess::WaitListening() {
    // Stops early when telnetd exits; the second check turns that case into false. Reading /proc
    // avoids a trial connection, which telnetd would serve as a session.
    return WaitFor([&] { return ListeningInProc(port) || process.state() == QProcess::NotRunning; }, START_MS) &&
           process.state() != QProcess::NotRunning;
}

// Members are built in the order the class declares them. `port` must come before `listener`, or
// its initializer would wipe what ListenOn stored, and `thread` must come last, since Run uses the
// others at once.
Relay::Relay(int target, Pace how) : pace(how), listener(ListenOn(port)), thread([this, target] { Run(target); }) {}

Relay::~Relay() {
    // The thread polls `listener`, so it has to be joined before the descriptor is closed.
    stop = true;
    thread.join();
    if (listener >= 0) close(listener);
}

std::string Relay::FromClient() {
    std::lock_guard<std::mutex> lock(mutex);
    return fromClient;
}

std::string Relay::SentSince(std::size_t from, std::size_t size) {
    // The result is ignored on purpose: after the deadline the caller gets whatever came, and its
    // comparison shows the difference. More than `size` bytes may be returned.
    WaitFor([&] { return FromClient().size() >= from + size; });
    std::string all = FromClient();
    return from < all.size() ? all.substr(from) : std::string();
}

void Relay::Run(int target) {
    pollfd l{listener, POLLIN, 0};
    while (!stop && listener >= 0 && poll(&l, 1, POLL_MS) == 0) {
    }
    if (stop || listener < 0) return;
    int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before connect, so that the small receive window holds from the start and unsent output
    // piles up on the target's side.
    if (pace == THROTTLED) setsockopt(server, SOL_SOCKET, SO_RCVBUF, &THROTTLED_BUFFER, sizeof THROTTLED_BUFFER);
    sockaddr_in a = Loopback(target);
    bool joined = false;
    for (int i = 0; i < RELAY_CONNECT_TRIES && !stop && !joined; ++i) {
        joined = connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (!joined) std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
    }
    if (client >= 0 && joined) Pass(client, server);
    if (client >= 0) close(client);
    close(server);
}

// A reset from the target is passed on as a reset to the client, as if the target had been reached directly.
void Relay::Pass(int client, int server) {
    // Index 0 is the client and 1 the target, so p[1 - i] is the opposite end.
    pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    char buf[4096];
    while (!stop) {
        if (poll(p, 2, POLL_MS) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // Hang-ups and errors are reported without being asked for; recv then returns 0 or -1
            // and ends the relay.
            if (p[i].revents == 0) continue;
            const bool slow = i == 1 && pace == THROTTLED;
            ssize_t n = recv(p[i].fd, buf, slow ? THROTTLED_PIECE : sizeof buf, 0);
            if (n < 0 && i == 1) {
                // Lingering for zero seconds makes the close in Run send a reset instead of an
                // orderly end.
                const linger reset{1, 0};
                setsockopt(client, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            }
            if (n <= 0) return;
            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(THROTTLED_PAUSE_MS));
            // MSG_NOSIGNAL turns a write to a closed peer into an error; SIGPIPE would kill the
            // whole test program.
            if (send(p[1 - i].fd, buf, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) return;
            // Recorded only after the send, so bytes seen through FromClient have already been
            // handed to the target's socket.
            if (i == 0) {
                std::lock_guard<std::mutex> lock(mutex);
                fromClient.append(buf, static_cast<std::size_t>(n));
            }
        }
    }
}

std::string Row(int row) { return std::string(&pApp->editor.screen[row * SCR_COLS], SCR_COLS); }

std::string RowText(int row) {
    std::string text = Row(row);
    // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so everything is erased. The
    // prompt "> " becomes ">".
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

int FindRow(const std::string& text) {
    for (int r = 0; r < SCR_ROWS; ++r)
        if (RowText(r) == text) return r;
    return -1;
}

bool WaitForRow(const std::string& text, int deadlineMs) {
    return WaitFor([&] { return FindRow(text) >= 0; }, deadlineMs);
}

std::vector<std::string> StoredLines() {
    std::vector<std::string> lines;
    const LineNumber first{};
    IndexEntry* cursor = nullptr;
    std::uint8_t* record = nullptr;
    if (!pApp->store.findge(first, MODE_TERM, cursor, record)) return lines;
    // findge has already delivered the first record, so it is read before nextln moves on.
    do {
        char text[LN_EDITCOLS];
        int2clb(record, text, LN_EDITCOLS, 0);
        std::string line(text, LN_EDITCOLS);
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    } while (pApp->store.nextln(cursor, record));
    return lines;
}

int CountStored(const std::string& text) {
    int n = 0;
    for (const std::string& line : StoredLines()) n += line == text;
    return n;
}

void Type(qtui::MainWindow& window, const std::string& text) {
    static const std::string shifted = "~!@#$%^&*()_+{}|:\"<>?";
    for (char c : text) {
        bool shift = (c >= 'A' && c <= 'Z') || shifted.find(c) != std::string::npos;
        QTest::keyClick(window.View(), c, shift ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

void Press(qtui::MainWindow& window, Qt::Key key, int times) {
    for (int i = 0; i < times; ++i) QTest::keyClick(window.View(), key);
}

unsigned Pixel(qtui::MainWindow& window, int x, int y) {
    QRgb p = window.View()->grab().toImage().pixel(x, y);
    // QRgb keeps red in the higher byte, so the channels are swapped: red 0x12, green 0x34, blue
    // 0x56 gives 0x563412.
    return static_cast<unsigned>(qRed(p)) | (static_cast<unsigned>(qGreen(p)) << 8) |
           (static_cast<unsigned>(qBlue(p)) << 16);
}

unsigned CellPixel(qtui::MainWindow& window, int row, int col) {
    return Pixel(window, pApp->geometry.leftMarginPx + col * pApp->geometry.charWidth + pApp->geometry.charWidth / 2,
                 pApp->geometry.topMargin + row * pApp->geometry.lineHeight + pApp->geometry.lineHeight / 2);
}

void DemoSession::SetUp() { ASSERT_GT(host.port, 0) << "no demo host"; }

void DemoSession::TearDown() {
    // Without a window the program was never started. The host is still a live member here, so the
    // disconnect comes before its process is killed.
    if (home.window) pApp->connection.Disconnect();
}

qtui::MainWindow& DemoSession::Start(int port, const std::string& more) {
    qtui::MainWindow& window = home.Start("127.0.0.1 " + std::to_string(port) + more);
    // EXPECT rather than ASSERT, because a function that returns a reference cannot leave through
    // ASSERT's plain return. `more` brings its own leading space, as in " -m:login".
    EXPECT_TRUE(WaitFor([] { return pApp->connection.connected == 1 && RowText(SCR_ROWS - 1) == ">"; }, REPLY_MS))
        << "no prompt; bottom row: " << Row(SCR_ROWS - 1);
    return window;
}

bool DemoSession::Command(const std::string& text, int deadlineMs) {
    const std::string echo = "> " + text;
    // Counted before typing, so that an earlier run of the same command does not pass for this
    // one: with one "> LIST" stored, the wait needs a second. Start must have been called, as the
    // window is used unchecked.
    const int before = CountStored(echo);
    Type(*home.window, text);
    Press(*home.window, Qt::Key_Return);
    return WaitFor([&] { return CountStored(echo) > before && RowText(SCR_ROWS - 1) == ">"; }, deadlineMs);
}

}  // namespace e2e
