// The application object: the entry points the platform calls and the queries the layers make, the
// settings, the parts of the program (the text store, the editor, the connection, the sending, the
// screen's geometry, the scroll bar) and the wiring between them; and what is still its own: the selection, find, the
// session log, the history, the font fitted to the window, the title and the status row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/Editor.h"
#include "net/Connection.h"
#include "settings/AppSettings.h"
#include "shell/Commands.h"
#include "shell/Options.h"
#include "base/Platform.h"
#include "base/ReadSlices.h"
#include "shell/ScreenGeometry.h"
#include "shell/ScrollBar.h"
#include "shell/Selection.h"
#include "shell/Sending.h"
#include "shell/SessionLog.h"
#include "base/Timers.h"
#include "store/TextStore.h"

// The largest paste that is sent line by line.
constexpr std::size_t PASTE_LIMIT = 16 * 1024 * 1024;

// What the command line asks to be answered instead of running: "--help" or "-h" (the usage text),
// "--version" (the version line).
enum class CommandAnswer { None, Help, Version };

class PelorinApp : public EditorEvents, public ConnectionEvents, public SendingEvents, public SessionReads {
public:
    PelorinApp();
    virtual ~PelorinApp();

    void Init();

    // Entry points; the command line is set before OnCreate, which runs it.
    void SetCommandLine(const std::string& line) { commandLine = line; }
    int OnCreate(plat::WindowHandle window);
    int OnSize();
    int OnDpiChanged();  // the window went to a display of another DPI
    int OnPaint(plat::WindowHandle window);
    int OnKeyDown(int shift, int ctrl, int alt, int key);
    int OnChar(int alt, int ch);
    int OnTimer(plat::WindowHandle window, int timerId);
    int OnCommand(int commandId);
    // Whether the command is offered now, by its condition in the command table; asked as a menu opens.
    bool CommandEnabled(int id) const;
    int OnSocketEvent(int event, int error);
    int OnConnectEvent(int fd, int error);  // the connect of an attempt's socket finished
    int OnLookupDone();                     // the name lookup's worker has an answer
    int OnWheel(int delta);  // the mouse wheel turned: 120 a notch, positive away from the user
    // The left button in the client area, in its pixels; clicks is 1, 2 or 3 for a single, double or
    // triple click. The middle button pastes.
    int OnMouseDown(int x, int y, int clicks);
    int OnMouseMove(int x, int y);
    int OnMouseUp(int x, int y);
    int OnMiddleClick();
    // The find field: its text changed, Enter (older) or Shift+Enter (newer), Escape.
    int OnFindText(const std::string& text);
    int OnFindNext(bool older);
    int OnFindClose();
    // The scroll bar: the user's scroll of a kind; line is the place of the thumb's top line for
    // SCROLL_TO (the oldest stored line's is 0).
    int OnScrollBar(int kind, int line);

    // What the layers ask: the command line's answer instead of running (its text set for one), the
    // screen's face, its geometry in the window and the cursor's cell.
    CommandAnswer AnswerCommandLine(std::string& text) const;
    const std::string& FontFace() const { return settings.fontFace; }
    const ScreenGeometry& Geometry() const { return geometry; }
    Cell CursorCell() const { return {editor.cursorRow, editor.cursorCol}; }
    // What the layers and their read slices ask of the connection: whose socket a notice is about, and
    // the session's reads.
    bool IsSessionSocket(int fd) const override { return fd != NO_SOCKET && fd == connection.telnet.Socket(); }
    bool IsAttemptSocket(int fd) const { return connection.attempts.Holds(fd); }
    bool ReadsHeld() const override { return connection.telnet.ReadsHeld(); }
    bool LinkHoldsBytes() const override { return connection.telnet.Buffered(); }
    std::uint64_t ReceivedCount() const override { return connection.telnet.ReceivedCount(); }
    bool InErrorBox() const override { return inErrorBox != 0; }

    // What the store and the editor tell: the debug log's lines and the internal-error box, what to
    // send, a repaint, the end of the selection.
    void Log(const char* format, std::va_list args) override;
    void InternalError(const char* message, const char* sourceFile, int line) override;
    bool SendToHost(const char* text, int n) override;
    void RepaintRequested() override;
    void SelectionEnded() override;
    // What the connection tells: its state, the host's data, the certificate's decision, the
    // connection made, room to send, its end.
    void StateChanged() override;
    void HostData(const std::uint8_t* data, int n) override;
    TrustChoice DecideTrust(const TrustBox& box) override;
    void Connected(bool again) override;
    void Writable() override;
    void Ending() override;
    void Ended() override;
    // What sending tells.
    void SendingProgress() override;

    // Shell
    void BlinkStep(plat::WindowHandle window);
    void Repaint() override;  // unless a read's bytes are being applied: its repaint comes at its end
    void ShowPassingMessage(const std::string& text) override;  // in the status row for a while, and in the log
    StatusWords StatusMessage() const;  // what the status row says first, in parts
    std::string StatusText() const;     // and whole
    std::string WindowTitle() const;    // the connection's title and the progress of sending

    // The screen font fitted to the window, and the zoom
    int FontSizeHeight(plat::DeviceHandle d, int points) const;  // the cell height of a size in points
    plat::FontHandle UseCellHeight(plat::DeviceHandle d, int heightPx);  // font and measures; old font back
    int MinimumCellHeight(plat::DeviceHandle d);
    int FitCellHeight(plat::DeviceHandle d, int width, int height);
    void SizeWindow();
    void FitToWindow();
    void Zoom(int points);
    FontSizes ZoomSizes();  // the font sizes the zoom keys allow at the display's DPI
    void FontChanged();     // the window sized to the font in force, the cell fitted to it

    // Edit > Options...: the dialog opened with the settings in force; its OK applies what it changed
    // (ApplyOptions) and saves the changed keys, a file that cannot be written told in a box.
    void OpenOptions();
    void ApplyOptions(const AppSettings& chosen);

    // Selection, copy and paste
    bool SpotAt(int x, int y, TextSpot& spot);
    bool SelectionBounds(TextSpot& start, TextSpot& finish);
    std::string SelectedText();
    void SelectedCells(int from[SCR_ROWS], int to[SCR_ROWS]);  // per row, screen columns [from, to)
    bool CellSelected(int row, int col);
    void EndSelection();
    void CopySelection();
    void Paste(const std::string& text);
    // File > Send file...: a file chosen and sent as a paste of its text, each line with its Enter.
    void SendFile();
    // Find
    void OpenFind();
    void FindAndGo(const LineNumber from, bool older);
    bool FindLine(const LineNumber from, bool older, LineNumber found, int& col);
    void GoToLine(const LineNumber target, int col);

    // File > Save history...: the store's lines as text, and their count
    std::string HistoryText(bool numbered, int& count);
    void SaveHistory();

    // Whole stored lines selected with Shift+Up and Shift+Down and sent again with Ctrl+Shift+Enter
    void SelectLines(bool older);
    bool SelectedLines(LineNumber from, LineNumber to);  // oldest first; false for no selection
    bool LinesSelected();
    void SendSelectedLines();

    // History keys beyond the key map
    void GoOldestLine();
    void GoBottomLine();
    bool EndLinesByMove();  // a selection of whole lines ended by a move; true when there was one

    // The scroll bar shown or hidden at once (ScrollBar= of the settings), the screen fitted again
    void ShowScrollBar(bool shown);

    // Session log
    void ChooseSessionLog();                        // File > Log to file...
    void StartSessionLog(const std::string& path);  // a file chosen, or named on the command line
    // Opens the log's file, the name's fields filled; false, after a box, when it cannot be opened.
    bool OpenSessionLog(const std::string& name, const std::string& host, int port);
    void StopSessionLog();                          // File > Stop logging
    void SessionLogConnected();                     // a connection was made
    void SessionLogEnded();                         // the connection ended
    void SessionLogFailed(const std::string& reason);  // a write error stopped the log

    // The parts, and the settings they read
    AppSettings settings;
    TextStore store{*this};
    Editor editor{store, *this};
    Connection connection{*this, settings, hwnd, inErrorBox};
    Sending sending{editor, connection, *this, settings, hwnd};
    ScreenGeometry geometry;
    ScrollBar scrollBar;

    // Start-up and the window
    std::string commandLine;
    plat::WindowHandle hwnd = nullptr;
    std::int32_t inErrorBox = 0;
    std::int32_t keyDownHandled = 0;  // the key-down had an action: its character makes none
    std::int32_t wheelDelta = 0;      // wheel turned but not yet a notch
    // Painting: the colours, the font and the pen, the cursor blink; the font size read at start-up and
    // the smallest cell height, once measured.
    plat::Colour textColor = 0;
    plat::Colour backColor = 0;
    plat::Colour borderColor = 0;
    plat::FontHandle font = 0;
    plat::PenHandle borderPen = 0;
    std::int32_t cursorBlinkOn = 0;
    std::int32_t startFontSize = 0;
    std::int32_t minCellHeightPx = 0;
    // A message that stands in the status row for a while.
    std::string passingMessage;
    std::string statusRow;  // the status row's columns as the last paint built them

    // The selection, find, the lines selected to be sent again, the session log and the history
    Selection selection;
    // The find field: open; the line the cursor was on when it opened; the text; the last match.
    bool findOpen = false;
    LineNumber findFrom = {};
    std::string findText;
    bool findMatched = false;
    LineNumber findAt = {};
    bool linesSelected = false;  // whole lines from linesAnchor to the cursor's are selected
    LineNumber linesAnchor = {};
    std::int32_t movingLines = 0;  // the cursor moves for the line selection: it stays
    SessionLog sessionLog;
    std::string historyPath;       // the file the history was last saved to
    bool historyNumbered = false;  // and whether with line numbers
};

// The application the platform calls: the program's one object, or a test's.
extern PelorinApp* pApp;

// The command line of a POSIX start: the arguments after the program's name, joined by single blanks.
std::string JoinArguments(int argc, char** argv);
// The usage text of the command line, a line ending in CR LF each, naming where the settings are read.
std::string UsageText(const AppSettings& settings);
// What the command line asks to be answered instead of running; the text is set for an answer.
CommandAnswer CommandLineAnswer(const std::string& commandLine, const AppSettings& settings, std::string& text);
