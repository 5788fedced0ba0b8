// The recording fake of the platform seam: logs every call and lets a test choose the user's answers.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Platform.h"

class Connection;
class PelorinApp;

namespace fake {

struct MessageBoxCall {
    std::string text;
    std::string caption;
    plat::BoxStyle style;
};

struct DialogCall {
    std::string host;  // the field texts the dialog was opened with
    std::string port;
    bool secure = false;
    std::vector<plat::ConnectChoice> choices;  // the host field's list
};

struct DialogAnswer {
    int result = 2;  // 1 OK, 2 Cancel, 0 close box
    std::string host;
    std::string port;
    bool secure = false;
};

struct CertificateCall {
    bool changed;
    std::string sentence;
    std::string details;
};

struct HistoryFileAnswer {
    std::string path;  // "" Cancel
    bool numbered = false;
};

// The options dialog: one answer is one press of OK (fields set first) or of Cancel. An OK whose fields
// the check refuses keeps the dialog open for the next answer, as the dialog stays open.
struct OptionsAnswer {
    int result = 2;  // 1 OK, 2 Cancel
    std::map<int, std::string> set;  // plat::OptionField to the text typed or chosen
};

struct Recorder {
    std::vector<std::string> calls;       // every seam call, as a line of text
    std::deque<int> boxAnswers;           // answers of the next message boxes; OK when empty
    std::vector<MessageBoxCall> boxes;    // boxes shown
    std::deque<DialogAnswer> dialogAnswers; // answers of the next connect dialogs; Cancel when empty
    std::vector<DialogCall> dialogs;      // dialogs shown
    std::deque<int> certificateAnswers;   // answers of the next certificate boxes; Cancel when empty
    std::vector<CertificateCall> certificateBoxes;  // certificate boxes shown
    std::function<void()> whileCertificateBox;      // run while a certificate box is open
    std::map<int, int> timers;            // running timers: id to period
    std::int64_t now = 0;                 // what NowMs answers: the tests' clock
    int repaints = 0;
    int paintsNow = 0;                    // PaintNow calls
    std::string title;                    // the window title as last set
    std::vector<int> quitCodes;           // PostQuit calls
    std::vector<int> exitCodes;           // ExitProcess calls
    std::vector<std::string> debugOutput; // DebugOutput texts
    bool hasTerminal = true;              // what PrintToTerminal answers
    std::string printedOut, printedError; // what PrintToTerminal printed
    std::string appDataFolder;            // what AppDataFolder answers
    bool hasFileVersion = true;           // what ReadFileVersion answers: the build's own version
    int fileVersion[4] = {PELORIN_VERSION_MAJOR, PELORIN_VERSION_MINOR, PELORIN_VERSION_PATCH,
                          PELORIN_VERSION_TWEAK};
    std::map<int, int> watched;           // watched descriptors: fd to its plat::SocketWatch
    int dpiY = 96;
    plat::FontMetrics metrics{8, 16, 0};  // of every font, unless metricsOf gives a font's by its height
    std::function<plat::FontMetrics(int heightPx)> metricsOf;
    std::map<int, int> fontHeights;       // fonts not released: handle to the height it was made for
    plat::ClientArea client{0, 0, false};  // what GetClientArea answers
    int clientWidth = 0, clientHeight = 0;  // the last SizeClientArea
    int minWidth = 0, minHeight = 0;        // the last SetMinimumClientArea
    int fullScreenToggles = 0;
    std::string clipboard, primary;         // what the clipboard and the primary selection hold
    bool findShown = false;                 // the find field
    std::string findStatus;
    std::vector<std::string> draws;       // drawing calls, as lines of text
    int nextHandle = 1;
    std::deque<std::string> logFileAnswers;  // files the next log-file dialogs choose, "" Cancel; Cancel when empty
    std::vector<std::string> logFileDialogs; // the file each log-file dialog offered
    std::deque<HistoryFileAnswer> historyFileAnswers;  // answers of the next history dialogs; Cancel when empty
    Connection* lookupsTo = nullptr;  // the connection the lookup's answers go to; the application's when none
    // Send file
    std::deque<std::string> sendFileAnswers;  // files the next send-file dialogs choose, "" Cancel; Cancel when empty
    // The options dialog
    std::deque<OptionsAnswer> optionsAnswers;        // Cancel when none is left
    std::vector<plat::OptionTexts> optionsDialogs;   // the fields each dialog opened with
    std::vector<plat::OptionProblem> optionProblems; // what each refused OK said, and its field
    // The scroll bar as last told, and how often it was told (apart from the calls, which the traces
    // keep: the bar is told at paints).
    plat::ScrollBarState scrollBar{false, 0, 0, 0};
    int scrollBarTold = 0;
};

Recorder& Rec();
void ResetRecorder();                   // everything back to the defaults above
plat::WindowHandle MainWindow();        // a window handle for tests
// A fresh recorder and a fresh application object, which becomes pApp; the one before is gone.
PelorinApp& FreshApp();
// The application the seam's calls go to: the last one made, or a fresh one when there is none yet.
PelorinApp& App();
// Waits up to timeoutMs for a watched descriptor to become ready and calls SocketReady for each
// ready one; returns how many were ready. A session's link that holds bytes it has read ahead makes
// its socket ready without a wait.
int PumpSockets(int timeoutMs);
// Waits up to timeoutMs for the lookup worker's answer and hands it to OnLookupDone (of lookupsTo, or of
// the application); false when none came. PumpSockets does this first while that connection awaits a
// lookup.
bool DeliverLookup(int timeoutMs);
// Pumps the sockets until done() holds, in at most rounds waits of up to timeoutMs each; returns done().
// Bounded, so that a fault fails the test instead of hanging it.
bool PumpSocketsUntil(const std::function<bool()>& done, int rounds = 200, int timeoutMs = 50);

}  // namespace fake
