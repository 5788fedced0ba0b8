// The application object: its construction, the start-up initialisation and the wiring of its parts.
#include "shell/PelorinApp.h"

#include "base/DebugLog.h"

PelorinApp* pApp = nullptr;

PelorinApp::PelorinApp() : EditorEvents(debugLog.level) { pApp = this; }

// The socket, the timers, the font and the pen are left to the end of the process.
PelorinApp::~PelorinApp() {
    if (pApp == this) pApp = nullptr;
}

void PelorinApp::Init() {
    geometry.topMargin = 5;
    geometry.leftMarginPx = 5;
    hostPort = 23;
    connected = 0;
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

bool PelorinApp::CanSend() const { return telnet.CanSend(); }

bool PelorinApp::HasRoomFor(int n) const { return telnet.HasRoomFor(n); }

int PelorinApp::SendBytes(const std::uint8_t* data, int n) { return telnet.SendBytes(data, n); }

std::uint64_t PelorinApp::TakenCount() const { return telnet.TakenCount(); }

std::uint64_t PelorinApp::Queued() const { return telnet.Queued(); }

std::uint64_t PelorinApp::Replies() const { return telnet.Replies(); }

// The title and the status row name the line being sent.
void PelorinApp::SendingProgress() {
    plat::SetTitle(hwnd, WindowTitle());
    Repaint();
}
