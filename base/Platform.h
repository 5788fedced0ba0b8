// The platform seam: every service the logic takes from the desktop, as free functions and small value types.
//
// The logic calls these; the desktop build implements them on the toolkit, the tests with a recording fake.
// Nothing here may name a toolkit type. The platform calls back into the logic only through the entry
// points of PelorinApp and through SocketReady (net/SocketEvents.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

struct Window;                 // the main window, opaque to the logic
using WindowHandle = Window*;  // nullptr: no window
struct Device;                 // a drawing surface of the main window, opaque to the logic
using DeviceHandle = Device*;
using FontHandle = int;        // 0: none
using PenHandle = int;         // 0: none

// Colours are 0x00BBGGRR values: 0x00FF00 is pure green, 0x7F7F7F a middle grey.
using Colour = std::uint32_t;
constexpr Colour STOCK_BLACK_BRUSH = 0x000000;
constexpr Colour STOCK_GRAY_BRUSH = 0x808080;

enum BoxStyle {
    BOX_USAGE,           // error icon, OK; the text (the usage) in the fixed font, each line whole
    BOX_INTERNAL_ERROR,  // warning icon, OK (default) and Cancel
    BOX_ABOUT,           // no icon, OK
    BOX_CONFIRM,         // question icon, OK (default) and Cancel
    BOX_ERROR,           // error icon, OK: something the user asked for failed
    BOX_INFORMATION,     // information icon, OK: the usage the user asked for, as BOX_USAGE shows it
};
enum BoxResult { BOX_OK = 1, BOX_CANCEL = 2 };

// Windows and the event loop
void RequestRepaint(WindowHandle w);  // the whole client area, no erase; the paint follows as an event
void PaintNow(WindowHandle w);        // the whole client area, painted before this returns
void SetTitle(WindowHandle w, const std::string& title);
void StartTimer(WindowHandle w, int id, int periodMs);
void StopTimer(WindowHandle w, int id);
int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption,
                   BoxStyle style);  // modal; BOX_OK or BOX_CANCEL
// A connection the connect dialog's host field lists: its text in the list ("host:port (TLS)"), and
// what choosing it puts into the host and port fields and the check box.
struct ConnectChoice {
    std::string text;
    std::string host;
    std::string port;
    bool secure = false;
};
// The modal connect dialog. host and port hold the initial field texts and, after OK, what the user
// typed (each at most 255 characters); secure the "&Secure (TLS)" check box after the port field. The
// host field is an editable list of the choices, in their order. Returns 1 for OK, 2 for Cancel or
// Escape, 0 for the close box.
int RunConnectDialog(WindowHandle owner, std::string& host, std::string& port, bool& secure,
                     const std::vector<ConnectChoice>& choices);
// The modal certificate box ("pelorin - certificate"): the sentence of what is wrong, the certificate's
// details, and "Connect &once", "&Always trust this certificate" and "Cancel" (the default); for a
// changed certificate only "Replace the stored certificate" and "Cancel". Returns the choice.
enum CertChoice { CERT_CANCEL = 0, CERT_ONCE = 1, CERT_ALWAYS = 2, CERT_REPLACE = 3 };
int AskCertificate(WindowHandle owner, bool changed, const std::string& sentence, const std::string& details);
void PostQuit(int exitCode);    // ends the event loop with this exit code
// The client area's size, and whether the system sized it (a maximised or full-screen window).
struct ClientArea {
    int width;
    int height;
    bool zoomed;
};
ClientArea GetClientArea(WindowHandle w);
// The client area's size in the window's normal state; a maximised or full-screen window keeps its
// size and takes this one when it is restored. Bounded by the screen.
void SizeClientArea(WindowHandle w, int width, int height);
void SetMinimumClientArea(WindowHandle w, int width, int height);
void ToggleFullScreen(WindowHandle w);
void ExitProcess(int exitCode); // ends the process through the normal exit path; the fake returns
// The modal dialog that chooses the session log's file: path holds the file it offers first (empty for
// none) and, after OK, the file chosen. A file that exists is not questioned, as the log appends to it.
// Returns false for Cancel and the close box.
bool ChooseLogFile(WindowHandle owner, std::string& path);
// The modal dialog that chooses the file the history is saved to: path and numbered hold what it offers
// first and, after OK, the file chosen and whether its type was "Text with line numbers". Replacing a
// file that exists is asked about. Returns false for Cancel and the close box.
bool ChooseHistoryFile(WindowHandle owner, std::string& path, bool& numbered);
// Send file: the modal open dialog that chooses a file to send to the host. path holds what it offers
// first (empty for none) and, after OK, the file chosen, which exists. Returns false for Cancel and the
// close box.
bool ChooseFileToSend(WindowHandle owner, std::string& path);

// Services
void DebugOutput(const std::string& text);  // the debugger-output fallback of the log
// The clipboard, or where the platform has one (X11) the primary selection; text in UTF-8. The line end
// of text given to the platform is its own.
void SetClipboardText(const std::string& text, bool primary);
std::string GetClipboardText(bool primary);
#ifdef _WIN32
constexpr const char* LINE_END = "\r\n";
#else
constexpr const char* LINE_END = "\n";
#endif
// The one-line find field under the status row, which takes the keys while it has the focus, and the
// word beside it ("Not found", or nothing).
void ShowFindField(WindowHandle w, bool shown);
void SetFindStatus(WindowHandle w, const std::string& text);
// Prints text (its CR LF line ends as the terminal's own) to standard error or output; false, printing
// nothing, where the program has no terminal (a Windows program).
bool PrintToTerminal(const std::string& text, bool error);
void Beep();                                // the user's input was refused
// Milliseconds of a clock that only moves forward, from any start: the pace of lines sent to the host.
std::int64_t NowMs();
std::string AppDataFolder();                // per-user folder of the settings file; empty when unknown
// The running program's file version, as major, minor, build and revision; false when the program
// carries no version information.
bool ReadFileVersion(int version[4]);

// Socket notifications, asked for before the connect starts. A platform that reports readiness calls
// SocketReady(fd, ready) on the GUI thread whenever a watched socket is readable or writable, as the
// watch asks (WATCH_READ, WATCH_WRITE or both); watching again replaces the watch. A platform that
// reports the events themselves (the Windows program's window messages) delivers connect, read, write
// and close to OnSocketEvent for the session's socket and ignores the watch. Returns 0 when the
// notifications cannot be set up.
enum SocketWatch { WATCH_READ = 1, WATCH_WRITE = 2, WATCH_READ_WRITE = 3 };
int WatchSocket(WindowHandle w, int fd, int watch);
void UnwatchSocket(int fd);
// The one call made from another thread: the name lookup's worker has an answer. The platform calls
// OnLookupDone on the user-interface thread soon after; nothing when the window is gone.
void PostLookupDone(WindowHandle w);

// Drawing
DeviceHandle BeginPaint(WindowHandle w);
void EndPaint(WindowHandle w, DeviceHandle d);
DeviceHandle GetDevice(WindowHandle w);  // for drawing outside a paint (the cursor blink)
void ReleaseDevice(WindowHandle w, DeviceHandle d);
int DisplayDpiY(DeviceHandle d);
// A fixed-pitch font whose cell height (internal leading included) is heightPx; the closest
// fixed-pitch font when the face does not exist.
FontHandle CreateFixedFont(int heightPx, const std::string& face);
FontHandle SelectFont(DeviceHandle d, FontHandle f);  // returns the font it replaces
void ReleaseFont(FontHandle f);                       // a font no device has selected any more
struct FontMetrics {
    int avgCharWidth;
    int height;
    int externalLeading;
};
FontMetrics GetFontMetrics(DeviceHandle d);  // of the selected font
int TextWidth(DeviceHandle d, const char* text, int n);
// Opaque text: every character cell is filled with bg.
void DrawCells(DeviceHandle d, int x, int y, const char* text, int n, Colour fg, Colour bg);
// Covers left and top edges, not right and bottom.
void FillRect(DeviceHandle d, int left, int top, int right, int bottom, Colour brush);
PenHandle CreatePen(Colour colour, int width);
// Covers the start point, not the end point.
void DrawLine(DeviceHandle d, PenHandle p, int x0, int y0, int x1, int y1);

// The options dialog
// The modal options dialog ("pelorin - options"). Its fields by OptionField, in the dialog's order (its
// groups' and its Tab order), each as a text: a number as typed, a check box "1" or "0", a choice its
// word, a face or a file its name. fields holds what it opens with and, after OK, what the user left.
// OK first asks check: for a field it cannot take (its index, never OPTION_NONE) the dialog stays open,
// shows the sentence in a box titled as the dialog and selects that field. Returns 1 for OK, 2 for
// Cancel, Escape and the close box.
enum OptionField {
    OPTION_FONT_FACE,
    OPTION_FONT_SIZE,
    OPTION_TEXTBLOCKS,
    OPTION_SCROLL_BAR,
    OPTION_CONNECT_TIMEOUT,
    OPTION_KEEPALIVE,
    OPTION_AUTO_RECONNECT,
    OPTION_CA_FILE,
    OPTION_CONFIRM_PASTE,
    OPTION_PASTE_MODE,
    OPTION_PASTE_QUIET,
    OPTION_PASTE_WAIT,
    OPTION_PASTE_DELAY,
    OPTION_LOG_TIMESTAMPS,
    OPTION_LOG_MODE,
    OPTION_READ_NEW_LINES,
    OPTION_COUNT,
    OPTION_NONE = -1,
};
using OptionTexts = std::array<std::string, OPTION_COUNT>;
struct OptionProblem {
    int field = OPTION_NONE;
    std::string text;  // the box's sentence
};
using OptionsCheck = std::function<OptionProblem(const OptionTexts& fields)>;
int RunOptionsDialog(WindowHandle owner, OptionTexts& fields, const OptionsCheck& check);

// The scroll bar over the history, at the screen's right: hidden, or over `lines` stored lines with
// `page` of them shown from the place `top` on (the oldest line's place is 0). The client area is the
// screen's without it. The user's scrolls come back as OnScrollBar.
struct ScrollBarState {
    bool shown;
    int lines;
    int page;
    int top;
    bool operator==(const ScrollBarState&) const = default;
};
void SetScrollBar(WindowHandle w, const ScrollBarState& state);

}  // namespace plat
