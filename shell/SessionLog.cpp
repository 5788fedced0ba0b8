// The session log: its file, and the commands, connections and write errors that start and end it.
#include "shell/SessionLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/ErrorWords.h"
#include "base/Files.h"
#include "shell/PelorinApp.h"

namespace {

const char* const CAPTION = "pelorin - session log";
const char* const LINE_END = "\r\n";  // as the host ends its lines
// Text mode: the columns a line may have, tabs expanded; what passes them goes on as a new line, so
// that no host can make a line that grows without bound.
constexpr std::size_t LINE_COLUMNS = 64 * 1024;

std::string ErrorText(int error) {
    const std::string words = ErrorWords(error);
    return words.empty() ? "the file could not be written" : words;
}

std::string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    char stamp[32] = "";
    if (const std::tm* local = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", local);
    return stamp;
}

// A value put into a file name: the characters no file name may hold (an IPv6 host has colons) as "_".
std::string Safe(std::string value) {
    for (char& c : value)
        if (std::strchr(":%/\\*?\"<>|", c) || static_cast<unsigned char>(c) < 32) c = '_';
    return value;
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

std::string LogFileName(const std::string& name, const std::tm& when, const std::string& host, int port) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char field = name[i] == '&' && i + 1 < name.size() ? name[i + 1] : 0;
        std::string value;
        switch (field) {
        case 'Y': value = std::to_string(when.tm_year + 1900); break;
        case 'M': value = TwoDigits(when.tm_mon + 1); break;
        case 'D': value = TwoDigits(when.tm_mday); break;
        case 'T': value = TwoDigits(when.tm_hour) + TwoDigits(when.tm_min) + TwoDigits(when.tm_sec); break;
        case 'H': value = host; break;
        case 'P': value = std::to_string(port); break;
        case '&': out += '&'; ++i; continue;
        default: out += name[i]; continue;
        }
        out += Safe(value);
        ++i;
    }
    return out;
}

bool HasLogFields(const std::string& name) {
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] != '&') continue;
        if (name[i + 1] != 0 && std::strchr("YMDTHP", name[i + 1])) return true;
        if (name[i + 1] == '&') ++i;
    }
    return false;
}

SessionLog::~SessionLog() { Close(); }

void SessionLog::Format(bool withStamps, bool asText) {
    stamps = withStamps;
    text = asText;
}

std::string SessionLog::Stamp() const {
    const auto now = clock();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    char stamp[40] = "";
    if (const std::tm* local = std::localtime(&seconds)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", local);
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03d", static_cast<int>(ms));
    return "[" + std::string(stamp) + millis + "] ";
}

void SessionLog::EndLine(std::string& out) {
    out += lineStamp + printed.substr(0, printed.find_last_not_of(' ') + 1) + LINE_END;
    printed.clear();
}

// A character beyond the line's last column ends the line: it goes on in a new line, at its column
// less the line's width (stamped with the moment it came).
void SessionLog::PrintAt(char c, std::string& out) {
    while (column >= LINE_COLUMNS) {
        EndLine(out);
        column -= LINE_COLUMNS;
        if (stamps) lineStamp = Stamp();
    }
    if (column >= printed.size()) printed.resize(column + 1, ' ');
    printed[column++] = c;
}

void SessionLog::Take(std::uint8_t c, std::string& out) {
    constexpr std::uint8_t BS = 8, TAB = 9, TAB_WIDTH = 8, DEL = 127;
    if (lineStart) {
        lineStamp = stamps ? Stamp() : std::string();
        lineStart = false;
        if (!text) out += lineStamp;
    }
    if (!text) {
        out += static_cast<char>(c);
    } else if (c == '\n') {
        EndLine(out);
        column = 0;
    } else if (c == '\r') {
        column = 0;
    } else if (c == BS) {
        column -= column > 0 ? 1 : 0;
    } else if (c == TAB) {
        column = (column / TAB_WIDTH + 1) * TAB_WIDTH;
    } else if (c >= 32 && c != DEL) {
        PrintAt(static_cast<char>(c), out);
    }
    if (c == '\n') lineStart = true;
}


bool SessionLog::Open(const std::string& name, std::string& reason) {
    Close();
    path = name;
    file = OpenFileAs(name, FileMode::Append, FileLinks::Follow, reason);
    return file != nullptr;
}

void SessionLog::Await(const std::string& name) {
    Close();
    path = name;
    awaited = name;
}

// Read through a second opening of the file, as the log's own is for writing only.
bool SessionLog::EndsWithLineFeed() const {
    std::string reason;
    std::FILE* f = OpenFileAs(path, FileMode::Read, FileLinks::Follow, reason);
    if (!f) return true;
    const bool ends = std::fseek(f, -1, SEEK_END) != 0 || std::fgetc(f) == '\n';
    std::fclose(f);
    return ends;
}

bool SessionLog::Begin(const std::string& host, int port, std::string& reason) {
    const std::string header = std::string(EndsWithLineFeed() ? "" : LINE_END) + "pelorin session log " +
                               LocalTimeNow() + " " + host + " port " + std::to_string(port) + LINE_END;
    begun = true;
    return Append(header.data(), header.size(), reason);
}

bool SessionLog::Write(const std::uint8_t* data, int n, std::string& reason) {
    if (!begun || n <= 0) return true;
    if (!stamps && !text) return Append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n), reason);
    std::string out;
    for (int i = 0; i < n; ++i) Take(data[i], out);
    return out.empty() || Append(out.data(), out.size(), reason);
}

bool SessionLog::Append(const char* data, std::size_t n, std::string& reason) {
    errno = 0;
    if (std::fwrite(data, 1, n, file) == n && std::fflush(file) == 0) return true;
    reason = ErrorText(errno);
    Close();
    return false;
}

// Every line of the text mode ends with CR LF, the last one too; a line with nothing printed on it
// leaves nothing.
void SessionLog::Close() {
    if (file && begun && text && printed.find_first_not_of(' ') != std::string::npos) {
        std::string last;
        EndLine(last);
        std::fwrite(last.data(), 1, last.size(), file);
    }
    if (file) std::fclose(file);
    file = nullptr;
    begun = false;
    awaited.clear();
    lineStart = true;
    printed.clear();
    column = 0;
}

// File > Log to file...: the dialog offers the file last chosen.
void PelorinApp::ChooseSessionLog() {
    std::string path = sessionLog.Path();
    if (plat::ChooseLogFile(hwnd, path)) StartSessionLog(path);
}

// A log chosen while no connection is up begins with the next connection that is made; a name with
// fields is filled in with that connection, and opened only then.
void PelorinApp::StartSessionLog(const std::string& name) {
    sessionLog.Format(settings.logTimestamps, settings.logText);
    if (connection.connected != 1 && HasLogFields(name)) {
        sessionLog.Await(name);
        Repaint();
        return;
    }
    if (OpenSessionLog(name, connection.hostName, connection.hostPort) && connection.connected == 1) SessionLogConnected();
}

// The fields filled with the host, the port and the local time now; a file that cannot be opened is
// told in a box.
bool PelorinApp::OpenSessionLog(const std::string& name, const std::string& host, int port) {
    std::string reason;
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    const std::string path = local ? LogFileName(name, *local, host, port) : name;
    const bool opened = sessionLog.Open(path, reason);
    Repaint();
    if (!opened)
        plat::ShowMessageBox(hwnd, "Session log not started: " + path + ": " + reason, CAPTION, plat::BOX_ERROR);
    return opened;
}

void PelorinApp::StopSessionLog() {
    if (!sessionLog.On()) return;
    sessionLog.Close();
    Repaint();
}

void PelorinApp::SessionLogConnected() {
    const std::string awaited = sessionLog.Awaited();  // opening lets the held name go
    if (!awaited.empty() && !OpenSessionLog(awaited, connection.link.host, connection.link.port)) return;
    std::string reason;
    if (sessionLog.IsOpen() && !sessionLog.Begun() && !sessionLog.Begin(connection.link.host, connection.link.port, reason))
        SessionLogFailed(reason);
}

// A log that has begun belongs to its connection; one still waiting for a connection goes on waiting.
void PelorinApp::SessionLogEnded() {
    if (sessionLog.Begun()) StopSessionLog();
}

// The box lets further notifications in; the log is closed by then, so they are not logged.
void PelorinApp::SessionLogFailed(const std::string& reason) {
    Repaint();
    plat::ShowMessageBox(hwnd, "Session log stopped: " + reason, CAPTION, plat::BOX_ERROR);
}

