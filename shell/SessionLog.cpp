// The session log: its file, and the commands, connections and write errors that start and end it.
#include "shell/SessionLog.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "shell/Files.h"
#include "shell/PelorinApp.h"

namespace {

const char* const CAPTION = "pelorin - session log";
const char* const LINE_END = "\r\n";  // as the host ends its lines

std::string ErrorText(int error) { return error != 0 ? std::strerror(error) : "the file could not be written"; }

std::string LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    char stamp[32] = "";
    if (const std::tm* local = std::localtime(&now)) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", local);
    return stamp;
}

}  // namespace

SessionLog::~SessionLog() { Close(); }

bool SessionLog::Open(const std::string& name, std::string& reason) {
    Close();
    path = name;
    file = OpenFileAs(name, FileMode::Append, FileLinks::Follow, reason);
    return file != nullptr;
}

bool SessionLog::Begin(const std::string& host, int port, std::string& reason) {
    const std::string header =
        "pelorin session log " + LocalTimeNow() + " " + host + " port " + std::to_string(port) + LINE_END;
    begun = true;
    return Append(header.data(), header.size(), reason);
}

bool SessionLog::Write(const std::uint8_t* data, int n, std::string& reason) {
    if (!begun || n <= 0) return true;
    return Append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n), reason);
}

bool SessionLog::Append(const char* data, std::size_t n, std::string& reason) {
    errno = 0;
    if (std::fwrite(data, 1, n, file) == n && std::fflush(file) == 0) return true;
    reason = ErrorText(errno);
    Close();
    return false;
}

void SessionLog::Close() {
    if (file) std::fclose(file);
    file = nullptr;
    begun = false;
}

// File > Log to file...: the dialog offers the file last chosen.
void PelorinApp::ChooseSessionLog() {
    std::string path = sessionLog.Path();
    if (plat::ChooseLogFile(hwnd, path)) StartSessionLog(path);
}

// A log chosen while no connection is up begins with the next connection that is made.
void PelorinApp::StartSessionLog(const std::string& path) {
    std::string reason;
    if (!sessionLog.Open(path, reason)) {
        Repaint();
        plat::ShowMessageBox(hwnd, "Session log not started: " + path + ": " + reason, CAPTION, plat::BOX_ERROR);
        return;
    }
    Repaint();
    if (connected == 1) SessionLogConnected();
}

void PelorinApp::StopSessionLog() {
    if (!sessionLog.IsOpen()) return;
    sessionLog.Close();
    Repaint();
}

void PelorinApp::SessionLogConnected() {
    std::string reason;
    if (sessionLog.IsOpen() && !sessionLog.Begun() && !sessionLog.Begin(link.host, link.port, reason))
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

