// The application object: its construction, the start-up initialisation and the wiring of its parts.
#include "shell/PelorinApp.h"

#include "base/DebugLog.h"
#include "net/Address.h"

// The null is a constant initialiser, in place before any constructor runs, so it does not wipe
// out the address that theApp's constructor stores here earlier in this file.
PelorinApp* pApp = nullptr;

PelorinApp::PelorinApp() : EditorEvents(debugLog.level) { pApp = this; }

// The socket, the timers, the font and the pen are left to the end of the process.
PelorinApp::~PelorinApp() {
    if (pApp == this) pApp = nullptr;
}

void PelorinApp::Init() {
    geometry.topMargin = 5;
    geometry.leftMarginPx = 5;
    connection.hostPort = TELNET_PORT;
    connection.connected = 0;
    inErrorBox = 0;
    sending.macroPos = 0;
    cursorBlinkOn = 0;
    font = 0;
    geometry.screenRows = SCR_ROWS;
    geometry.screenCols = SCR_COLS;
    geometry.textWidthPx = 0;
    textColor = 0x00FF00;
    backColor = 0x000000;
    borderColor = 0x00A000;
    editor.ResetEditorFlags();
    keyDownHandled = 0;
    settings.ReadSettings();
    editor.BuildKeyMap();
    editor.InitEditor(settings.nTextblocks);
}

void PelorinApp::Repaint() {
    if (!editor.RepaintsHeld()) plat::RequestRepaint(hwnd);
}

void PelorinApp::RepaintRequested() { plat::RequestRepaint(hwnd); }

void PelorinApp::SelectionEnded() { EndSelection(); }

bool PelorinApp::SendToHost(const char* text, int n) { return sending.SendText(text, n); }

void PelorinApp::StateChanged() { plat::SetTitle(hwnd, WindowTitle()); }

// The host's data goes to the session log, the editor and the paced lines, in that order; a write
// error of the log is told in a box only once the read is done with its buffers.
void PelorinApp::HostData(const std::uint8_t* data, int n) {
    std::string logError;
    const bool logged = sessionLog.Write(data, n, logError);
    editor.OnHostData(data, n);
    sending.HostBytes(data, n);
    if (!logged) SessionLogFailed(logError);
}

TrustChoice PelorinApp::DecideTrust(const TrustBox& box) {
    switch (plat::AskCertificate(hwnd, box.changed, box.sentence, box.details)) {
    case plat::CERT_ONCE: return TrustChoice::Once;
    case plat::CERT_ALWAYS: return TrustChoice::Always;
    case plat::CERT_REPLACE: return TrustChoice::Replace;
    default: return TrustChoice::Cancel;
    }
}

// A reconnect's connection runs the connect-time macro again, as the first did; a session log that
// waits for a connection begins with it. Every connection made is remembered among the recent ones.
void PelorinApp::Connected(bool again) {
    settings.RememberConnection(ConnectionInfo{connection.hostName, connection.hostPort, connection.secure});
    if (again && !sending.macroText.empty()) {
        sending.macroPos = 0;
        plat::StartTimer(hwnd, TIMER_MACRO, MACRO_PERIOD);
    }
    Repaint();
    SessionLogConnected();
}

void PelorinApp::Writable() { sending.PaceStep(); }

void PelorinApp::Ending() { sending.SendingEnded(); }

void PelorinApp::Ended() { SessionLogEnded(); }

// The title and the status row name the line being sent.
void PelorinApp::SendingProgress() {
    plat::SetTitle(hwnd, WindowTitle());
    Repaint();
}
